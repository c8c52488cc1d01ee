// Shared pieces of the work screens' end-to-end tests: the stand-in service's test controls and the
// checks made on saved videos.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import Papa from "papaparse";

/** Calls one of the stand-in service's /__test/ controls and returns its JSON answer. */
export async function control(origin, method, route, body) {
  const response = await fetch(origin + route, {
    method,
    headers: body ? { "Content-Type": "application/json" } : undefined,
    body: body ? JSON.stringify(body) : undefined,
  });
  if (!response.ok) throw new Error(`${method} ${route}: ${response.status} ${await response.text()}`);
  return response.json();
}

/** The next `times` requests matching `path` (a trailing "*" makes it a prefix) answer as given. */
export function injectFault(origin, fault) {
  return control(origin, "POST", "/__test/faults", fault);
}

/** Asserts that `file` holds a whole MP4: an "ftyp" box first and every top-level box complete. */
export async function assertCompleteMp4(file) {
  const bytes = await readFile(file);
  assert.equal(bytes.subarray(4, 8).toString("latin1"), "ftyp", `${file} starts with an ftyp box`);
  const boxes = [];
  let offset = 0;
  while (offset + 8 <= bytes.length) {
    const size = bytes.readUInt32BE(offset);
    const type = bytes.subarray(offset + 4, offset + 8).toString("latin1");
    assert.ok(size >= 8, `box ${type} at ${offset} has a sane size`);
    boxes.push(type);
    offset += size;
  }
  assert.equal(offset, bytes.length, `${file} ends exactly at the end of its last box`);
  assert.ok(boxes.includes("moov") && boxes.includes("mdat"), `${file} has moov and mdat (${boxes.join(", ")})`);
  return bytes.length;
}

/** The rows of an exported CSV file, after checking that it starts with the UTF-8 byte-order mark. */
export async function readCsv(file) {
  const bytes = await readFile(file);
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf], `${file} starts with the byte-order mark`);
  const parsed = Papa.parse(bytes.subarray(3).toString("utf8"), { skipEmptyLines: true });
  assert.deepEqual(parsed.errors, [], `${file} is well-formed CSV`);
  return parsed.data;
}

/** A follower figure as a card shows it ("9.8K followers") back as a number, for order checks. */
export function shownFigure(text) {
  const match = /([\d.]+)([KMB]?) followers/.exec(text);
  if (!match) return -1;
  return Number(match[1]) * { "": 1, K: 1e3, M: 1e6, B: 1e9 }[match[2]];
}

/** Three TikTok links and one that is not, one per line, as a user would paste them. */
export const PastedLinks = [
  "https://www.tiktok.com/@demo/video/8801",
  "https://example.com/not-a-tiktok",
  "https://www.tiktok.com/@demo/video/8802",
  "https://www.tiktok.com/@demo/video/8803",
].join("\n");

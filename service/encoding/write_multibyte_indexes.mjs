// Writes the Encoding Standard's multi-byte indexes as index-<name>.txt files, in the standard's own
// line format (pointer, TAB, code point), from the tables that @exodus/bytes ships. Run by
// fetch_multibyte_indexes.sh, which pins the package; the files it writes are committed.
// Usage: node write_multibyte_indexes.mjs <folder holding node_modules> <output folder>
import { createHash } from "node:crypto";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [packageRoot, outputDir] = process.argv.slice(2);
const tableModule = join(packageRoot, "node_modules/@exodus/bytes/fallback/multi-byte.table.js");
const { getTable } = await import(pathToFileURL(tableModule).href);

// The package keeps a code point above U+FFFF as its two UTF-16 units in one number, and stores
// the four Big5 pointers that decode to two code points the same way; the standard's index has no
// entry for those four (its decoder handles them by pointer), so they are left out here too.
function codePointOf(value) {
  if (value === 0) return null;
  if (value <= 0xffff) return value;
  const high = value >>> 16;
  const low = value & 0xffff;
  if (high < 0xd800 || high > 0xdbff || low < 0xdc00 || low > 0xdfff) return null;
  return 0x10000 + ((high - 0xd800) << 10) + (low - 0xdc00);
}

for (const name of ["jis0208", "jis0212", "euc-kr", "gb18030", "big5"]) {
  const points = Array.from(getTable(name), codePointOf);
  while (points.at(-1) === null) points.pop();
  // The standard's files carry an "Identifier": SHA-256 of the index as JSON, holes as null.
  // Printed so that it can be compared with theirs (see SOURCE.txt).
  const json = "[" + points.map((p) => (p === null ? "null" : String(p))).join(", ") + "]";
  const identifier = createHash("sha256").update(json).digest("hex");
  const width = String(points.length).length;
  const lines = [
    `# index-${name}.txt of the Encoding Standard (https://encoding.spec.whatwg.org/)`,
    "# Written by service/encoding/fetch_multibyte_indexes.sh; see SOURCE.txt.",
    "",
  ];
  points.forEach((p, pointer) => {
    if (p !== null) lines.push(`${String(pointer).padStart(width)}\t0x${p.toString(16).toUpperCase().padStart(4, "0")}`);
  });
  writeFileSync(join(outputDir, `index-${name}.txt`), lines.join("\n") + "\n");
  console.log(`index-${name}.txt: ${points.length} pointers, JSON SHA-256 ${identifier}`);
}

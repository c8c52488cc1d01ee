// Transform Studio in the desktop program under Xvfb with WebKitGTK's mock camera and microphone (or,
// for the Windows program on the stand-in engine, Chromium's fake devices), against the stand-in
// service on the build's fixed origin: prepare a source, count down, record a reaction (in WebKitGTK
// our WebCodecs recorder stands in for the platform's), record it again, merge, find the MP4 in
// Downloads, and check the part the stand-in received.
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import {
  PreviewRecording,
  click,
  openCameraAllowing,
  mergeAndFind,
  prepareInStudio,
  seeText,
  typeInto,
} from "./desktopStudio.mjs";
import { SourceSize, makeClip, probe, sleep, splitWidth, startDesktop, startFastService, waitFor } from "./support.mjs";

// The stand-in keeps each merge's uploaded part in its own temporary folder, made under TMPDIR.
const serviceTemp = mkdtempSync(path.join(tmpdir(), "quarn-studio-e2e-"));
let service;
let app;

before(async () => {
  const ownTemp = process.env.TMPDIR;
  process.env.TMPDIR = serviceTemp;
  try {
    service = await startFastService();
  } finally {
    if (ownTemp === undefined) delete process.env.TMPDIR;
    else process.env.TMPDIR = ownTemp;
  }
  app = await startDesktop({ args: ["--test-mock-capture"] });
  await prepareInStudio(app);
});

after(async () => {
  await app?.quit();
  await service?.stop();
  rmSync(serviceTemp, { recursive: true, force: true });
});

const Countdown = `const t = document.querySelector('.screen:not([hidden]) [role="timer"][aria-label="Recording starts in"]'); return t ? t.textContent : "";`;
const MicLevel = `return Number(document.querySelector('.screen:not([hidden]) [role="meter"][aria-label="Microphone level"]')?.getAttribute("aria-valuenow") ?? -1);`;
const PreviewAddress = `return document.querySelector('.screen:not([hidden]) video[aria-label="Reaction preview"]')?.getAttribute("src") ?? "";`;

/** Counts down from 3, records about `seconds`, stops, and waits for the take. */
async function countDownAndRecord(seconds) {
  const figure = await waitFor(() => app.execute(Countdown), { what: "the countdown" });
  assert.match(figure, /^[123]/);
  await seeText(app, "Recording the reaction.", 10_000);
  assert.equal(await app.execute(Countdown), "", "the countdown is gone once recording");
  await sleep(seconds * 1000);
  await click(app, "Stop");
  await seeText(app, "Reaction recorded. Merge when it looks right.");
}

/** The uploaded parts the stand-in wrote, newest last. */
function uploadedParts() {
  return readdirSync(serviceTemp, { recursive: true })
    .filter((name) => path.basename(name) === "reaction.bin")
    .map((name) => path.join(serviceTemp, name))
    .sort((a, b) => statSync(a).mtimeMs - statSync(b).mtimeMs);
}

describe("Transform Studio in the desktop program", () => {
  it("counts down, records, records again, and saves a split-screen merge of the second take", async () => {
    const questions = await openCameraAllowing(app);
    // The Windows window asks through message boxes the session reads: WebView2 asks for the camera
    // and the microphone one at a time. (Under WebDriver, WebKit may grant them without asking.)
    if (app.answerQuestion) {
      assert.deepEqual(
        questions.map((question) => question.split("\n")[0]),
        ["Allow ZOLT Quarn to use your camera?", "Allow ZOLT Quarn to use your microphone?"],
      );
    }
    await waitFor(async () => (await app.execute(MicLevel)) > 0, { timeout: 10_000, what: "the microphone level to move" });

    await click(app, "Record reaction");
    await countDownAndRecord(3);
    const firstTake = await app.execute(PreviewAddress);
    assert.match(firstTake, /^blob:/);

    await click(app, "Record again");
    assert.equal(await app.execute(PreviewAddress), "", "the first take's preview is gone");
    await countDownAndRecord(3);
    const secondTake = await app.execute(PreviewAddress);
    assert.ok(secondTake && secondTake !== firstTake, "the second take has its own preview address");

    const reaction = await app.executeAsync(PreviewRecording);
    assert.ok(reaction.width > 0 && reaction.height > 0, "the preview shows a picture");
    assert.ok(reaction.duration > 2 && reaction.duration < 6, `a recording of ${reaction.duration} s`);

    const merged = await mergeAndFind(app, "split");
    assert.equal(merged.video.height, SourceSize.height);
    assert.ok(Math.abs(merged.video.width - splitWidth(reaction)) <= 2, `width ${merged.video.width}`);

    // The part the stand-in received and logged is a playable WebM with picture and sound.
    const merges = await (await fetch(service.url("/__test/requests?path=/tfs/api/transform/merge&method=POST"))).json();
    const sent = merges.requests.at(-1).form.files.find((file) => file.name === "webcam");
    const part = uploadedParts().at(-1);
    assert.equal(statSync(part).size, sent.size, "the stand-in wrote the part it logged");
    const uploaded = await probe(part);
    // The web view's own recorder records VP9 where it takes it (Chromium's, so WebView2's);
    // elsewhere (WebKitGTK on Debian 12) the studio's WebCodecs recorder writes VP8.
    const viewRecordsVp9 = await app.execute(
      `return typeof MediaRecorder !== "undefined" && MediaRecorder.isTypeSupported("video/webm;codecs=vp9,opus");`,
    );
    assert.equal(uploaded.video?.codec_name, viewRecordsVp9 ? "vp9" : "vp8");
    assert.deepEqual([uploaded.video.width, uploaded.video.height], [reaction.width, reaction.height]);
    assert.equal(uploaded.audio?.codec_name, "opus");
    assert.ok(uploaded.duration > 2 && uploaded.duration < 6, `an uploaded part of ${uploaded.duration} s`);
  });

  it("merges a picked reaction file picture in picture at the source's size", async () => {
    const clip = await makeClip(path.join(app.home.root, "picked.mp4"), 320, 240);
    await typeInto(app, '.screen:not([hidden]) input[type="file"]', clip);
    await seeText(app, "Reaction video ready. Merge when it looks right.");
    const merged = await mergeAndFind(app, "pip");
    assert.deepEqual([merged.video.width, merged.video.height], [SourceSize.width, SourceSize.height]);
  });
});

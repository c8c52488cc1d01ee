// Transform Studio in the desktop program under Xvfb with WebKitGTK's mock camera and microphone,
// against the stand-in service on the build's fixed origin: prepare a source, record a reaction (our
// WebCodecs recorder stands in for the platform's here), merge, and find the MP4 in Downloads.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { PreviewRecording, click, openCameraAllowing, mergeAndFind, prepareInStudio, seeText, typeInto } from "./desktopStudio.mjs";
import { SourceSize, makeClip, sleep, splitWidth, startDesktop, startFastService } from "./support.mjs";

let service;
let app;

before(async () => {
  service = await startFastService({ port: 8787 });
  app = await startDesktop({ args: ["--test-mock-capture"] });
  await prepareInStudio(app);
});

after(async () => {
  await app?.quit();
  await service?.stop();
});

describe("Transform Studio in the desktop program", () => {
  it("records two seconds from the camera and saves a split-screen merge of both widths", async () => {
    await openCameraAllowing(app);
    await click(app, "Record reaction");
    await sleep(2_000);
    await click(app, "Stop");
    await seeText(app, "Reaction recorded. Merge when it looks right.");

    const reaction = await app.executeAsync(PreviewRecording);
    assert.ok(reaction.width > 0 && reaction.height > 0, "the preview shows a picture");
    assert.ok(reaction.duration > 1 && reaction.duration < 5, `a recording of ${reaction.duration} s`);

    const merged = await mergeAndFind(app, "split");
    assert.equal(merged.video.height, SourceSize.height);
    assert.ok(Math.abs(merged.video.width - splitWidth(reaction)) <= 2, `width ${merged.video.width}`);
  });

  it("merges a picked reaction file picture in picture at the source's size", async () => {
    const clip = await makeClip(path.join(app.home.root, "picked.mp4"), 320, 240);
    await typeInto(app, '.screen:not([hidden]) input[type="file"]', clip);
    await seeText(app, "Reaction video ready. Merge when it looks right.");
    const merged = await mergeAndFind(app, "pip");
    assert.deepEqual([merged.video.width, merged.video.height], [SourceSize.width, SourceSize.height]);
  });
});

// Transform Studio in Chromium with its fake camera and microphone, through the browser path of the
// front end against the stand-in service: prepare, record (the browser's own recorder and our
// WebCodecs recorder), pick a file, merge both layouts and save the download.
import assert from "node:assert/strict";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { chromium } from "playwright-core";
import { ChromiumFlags } from "../foundation/chromium.mjs";
import { pageSteps } from "../steps.mjs";
import { SourceLink, SourceSize, buildDir, makeClip, probe, splitWidth, startFastService } from "./support.mjs";

const StudioFlags = [
  ...ChromiumFlags,
  "--use-fake-device-for-media-stream",
  "--use-fake-ui-for-media-stream",
  "--autoplay-policy=no-user-gesture-required",
];

// Makes the browser's own recorder refuse WebM, as WebKitGTK's does on Debian 12, so the studio
// switches to the WebCodecs recorder.
const RecorderWithoutWebm = () => {
  const supported = MediaRecorder.isTypeSupported.bind(MediaRecorder);
  MediaRecorder.isTypeSupported = (type) => !/webm/i.test(type) && supported(type);
};

let service;
let browser;
let work;

before(async () => {
  work = await mkdtemp(path.join(tmpdir(), "studio-chromium-"));
  service = await startFastService({ port: 0, frontend: path.join(buildDir, "frontend-dist") });
  browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: StudioFlags, // Playwright gives each launch a fresh profile of its own
  });
});

after(async () => {
  await browser?.close();
  await service?.stop();
  if (work) await rm(work, { recursive: true, force: true });
});

async function openStudio({ initScript } = {}) {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1180, height: 780 } });
  if (initScript) await context.addInitScript(initScript);
  const page = await context.newPage();
  await page.goto(service.origin);
  await pageSteps(page).signIn();
  await page.getByRole("button", { name: /Transform Studio/ }).click();
  await page.getByLabel("Source video").fill(SourceLink);
  await page.getByRole("button", { name: "Prepare source" }).click();
  await page.getByText("The source video is ready. Record the reaction.").waitFor({ timeout: 30_000 });
  return { page, context };
}

async function recordTwoSeconds(page) {
  await page.getByRole("button", { name: "Open camera and mic" }).click();
  await page.getByRole("button", { name: "Camera on" }).waitFor();
  await page.getByRole("button", { name: "Record reaction" }).click();
  // The recorder starts when the countdown over the picture runs out.
  await page.getByRole("timer", { name: "Recording time" }).waitFor({ timeout: 10_000 });
  await page.waitForTimeout(2_000);
  await page.getByRole("button", { name: "Stop" }).click();
  await page.getByText("Reaction recorded. Merge when it looks right.").waitFor({ timeout: 15_000 });
}

/** The recorded reaction as the preview plays it: its bytes in a file, and its picture size. */
async function savedRecording(page, file) {
  const recording = await page.evaluate(async () => {
    const preview = document.querySelector('video[aria-label="Reaction preview"]');
    if (preview.readyState < 1) await new Promise((resolve) => preview.addEventListener("loadedmetadata", resolve));
    const bytes = new Uint8Array(await (await fetch(preview.src)).arrayBuffer());
    let binary = "";
    for (const byte of bytes) binary += String.fromCharCode(byte);
    return { base64: btoa(binary), width: preview.videoWidth, height: preview.videoHeight };
  });
  await writeFile(file, Buffer.from(recording.base64, "base64"));
  return recording;
}

async function mergeAndSave(page, layout, file) {
  await page.getByLabel("Layout").selectOption({ label: layout });
  const download = page.waitForEvent("download", { timeout: 60_000 });
  await page.getByRole("button", { name: "Merge and save" }).click();
  await (await download).saveAs(file);
  await page.getByText(/^Saved on this computer\. File: reaction-/).waitFor({ timeout: 30_000 });
  return probe(file);
}

describe("Transform Studio in Chromium", () => {
  it("records with the browser's recorder and saves a split-screen merge of both widths", async () => {
    const { page, context } = await openStudio();
    await recordTwoSeconds(page);
    const reaction = await savedRecording(page, path.join(work, "native.webm"));
    assert.ok(reaction.width > 0, "the preview shows the recording");

    const merged = await mergeAndSave(page, "Split screen", path.join(work, "split.mp4"));
    assert.equal(merged.video.height, SourceSize.height);
    const expected = splitWidth(reaction);
    assert.ok(Math.abs(merged.video.width - expected) <= 2, `width ${merged.video.width}, expected ${expected}`);
    await context.close();
  });

  it("records playable WebM with the WebCodecs recorder where the browser's recorder lacks WebM", async () => {
    const { page, context } = await openStudio({ initScript: RecorderWithoutWebm });
    await recordTwoSeconds(page);
    const file = path.join(work, "codecs.webm");
    const reaction = await savedRecording(page, file);
    const recorded = await probe(file);
    assert.equal(recorded.video.codec_name, "vp8");
    assert.equal(recorded.audio?.codec_name, "opus");
    assert.equal(recorded.video.width, reaction.width);
    assert.ok(recorded.duration > 1.2 && recorded.duration < 4, `duration ${recorded.duration}`);

    const merged = await mergeAndSave(page, "Split screen", path.join(work, "codecs-split.mp4"));
    const expected = splitWidth(reaction);
    assert.ok(Math.abs(merged.video.width - expected) <= 2, `width ${merged.video.width}, expected ${expected}`);
    await context.close();
  });

  it("merges a picked reaction file picture in picture at the source's size", async () => {
    const { page, context } = await openStudio();
    const clip = await makeClip(path.join(work, "picked.mp4"), 320, 240);
    await page.getByLabel("Or choose a reaction video").setInputFiles(clip);
    await page.getByText("Reaction video ready. Merge when it looks right.").waitFor();

    const merged = await mergeAndSave(page, "Picture in picture", path.join(work, "pip.mp4"));
    assert.deepEqual([merged.video.width, merged.video.height], [SourceSize.width, SourceSize.height]);
    await context.close();
  });

  it("lists a merge, a download and an export under Saved files, newest first", async () => {
    const { page, context } = await openStudio();
    const clip = await makeClip(path.join(work, "listed.mp4"), 320, 240);
    await page.getByLabel("Or choose a reaction video").setInputFiles(clip);
    await page.getByText("Reaction video ready. Merge when it looks right.").waitFor();
    await mergeAndSave(page, "Split screen", path.join(work, "listed-merge.mp4"));

    await page.getByRole("button", { name: /TikTok Downloader/ }).click();
    const downloader = page.locator(".screen:not([hidden])");
    await downloader.getByLabel("TikTok link").fill("https://www.tiktok.com/@demo/video/9301");
    const download = page.waitForEvent("download", { timeout: 60_000 });
    await downloader.getByRole("button", { name: "Download" }).click();
    const downloaded = (await download).suggestedFilename();

    await page.getByRole("button", { name: /YouTube Finder/ }).click();
    const finder = page.locator(".screen:not([hidden])");
    await finder.getByLabel("Topic or channel").fill("home cooks");
    await finder.getByRole("button", { name: "Search YouTube" }).click();
    await finder.locator("article.card").first().waitFor({ timeout: 30_000 });
    const exported = page.waitForEvent("download");
    await finder.getByRole("button", { name: "Export CSV" }).click();
    const table = (await exported).suggestedFilename();

    await page.getByRole("button", { name: "Saved files 3" }).click();
    const entries = page.getByRole("dialog", { name: "Saved files" }).getByRole("listitem");
    const texts = await entries.allTextContents();
    assert.equal(texts.length, 3);
    assert.ok(texts[0].startsWith(`${table}YouTube Finder · `), texts[0]);
    assert.ok(texts[1].startsWith(`${downloaded}TikTok Downloader · `), texts[1]);
    assert.match(texts[2], /^reaction-.*\.mp4Transform Studio · \d{1,2}:\d{2} [AP]M$/);
    // The browser cannot reach the files it handed over: no buttons.
    assert.equal(await entries.getByRole("button").count(), 0);
    await context.close();
  });
});

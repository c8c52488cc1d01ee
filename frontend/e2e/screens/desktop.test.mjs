// The two download screens in the real desktop program under Xvfb: each download lands in the
// Downloads folder of a temporary home as a whole MP4 under the name the job suggests, and the ok
// banner names the full path. The program's service origin is fixed at build time to port 8787.
import assert from "node:assert/strict";
import { readdir } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { startDesktop, startDevservice } from "../../../tests/desktop/desktop.mjs";
import { assertCompleteMp4, control, shownButton, shownField, signInDesktop } from "./support.mjs";

let service;
let app;

const field = (label) => shownField(app, label);
const button = (text) => shownButton(app, text);

/** The shown screen's first outcome banner once one appears: { kind, text }. */
function outcome() {
  return app.waitFor(
    `const banner = document.querySelector(".screen:not([hidden]) .banner.ok, .screen:not([hidden]) .banner.error");
     // The saved file's buttons are not part of the sentence.
     const text = banner && [...banner.childNodes].filter((n) => !n.classList?.contains("saved-actions")).map((n) => n.textContent).join("");
     return banner && { kind: banner.classList.contains("ok") ? "ok" : "error", text };`,
    // The stand-in service makes its clips with ffmpeg on first use, which is slow on a busy machine.
    { timeout: 150_000, interval: 250, what: "the download's outcome" },
  );
}

before(async () => {
  service = await startDevservice({ port: 8787 });
  app = await startDesktop();
  await signInDesktop(app);
});

after(async () => {
  await app?.quit();
  await service?.stop();
});

async function openScreen(label) {
  const nav = await app.execute(
    `return [...document.querySelectorAll(".nav-btn")].find((b) => b.textContent.startsWith(arguments[0]));`,
    label,
  );
  await app.click(nav);
}

async function assertSavedAs(name) {
  const expected = path.join(app.home.downloads, name);
  assert.deepEqual(await outcome(), { kind: "ok", text: `Saved ${expected}` });
  assert.ok((await readdir(app.home.downloads)).includes(name), `${name} is in Downloads`);
  await assertCompleteMp4(expected);
}

describe("downloads in the desktop program", () => {
  it("saves a TikTok video into Downloads", async () => {
    await openScreen("TikTok Downloader");
    await app.type(await field("TikTok link"), "https://www.tiktok.com/@demo/video/7301");
    await app.click(await button("Download"));
    await assertSavedAs("tiktok-7301.mp4");
  });

  it("saves a YouTube video into Downloads", async () => {
    await openScreen("YouTube Downloader");
    await app.type(await field("YouTube link"), "https://youtu.be/desk-e2e");
    await app.click(await field("I accept the legal notice"));
    await app.click(await button("Download"));
    await assertSavedAs("youtube-desk-e2e-1080p.mp4");
    // Nothing but the two finished files: the partial files took their final names.
    assert.deepEqual((await readdir(app.home.downloads)).sort(), ["tiktok-7301.mp4", "youtube-desk-e2e-1080p.mp4"]);
  });

  it("sent the YouTube start with the accepted notice and the chosen version and quality", async () => {
    const { requests } = await control(service.origin, "GET", "/__test/requests?path=/api/archive/download&method=POST");
    assert.equal(requests.length, 1);
    assert.equal(requests[0].headers["x-accepted-terms"], "true");
    assert.deepEqual(requests[0].json, { url: "https://youtu.be/desk-e2e", option: "original", quality: "1080" });
  });
});

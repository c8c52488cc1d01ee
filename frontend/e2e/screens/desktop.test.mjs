// The two download screens in the real desktop program under Xvfb: each download lands in the
// Downloads folder of a temporary home as a whole MP4 under the name the job suggests, and the ok
// banner names the full path. The stand-in service runs on the port the program was built to talk to.
import assert from "node:assert/strict";
import { mkdir, readdir } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { startDesktop, startDevservice, waitFor } from "../harness/desktop.mjs";
import { PastedLinks, assertCompleteMp4, control, injectFault, readCsv, shownFigure } from "./support.mjs";
import { shownButton, shownField, windowSteps } from "../steps.mjs";

let service;
let app;
let steps;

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
  service = await startDevservice();
  app = await startDesktop();
  steps = windowSteps(app);
  await steps.signIn();
});

after(async () => {
  await app?.quit();
  await service?.stop();
});

const openScreen = (label) => steps.openScreen(label);

async function assertSavedAs(name) {
  const expected = path.join(app.home.downloads, name);
  assert.deepEqual(await outcome(), { kind: "ok", text: `Saved ${app.platformPath(expected)}` });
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

/** A queue row's state ("waiting", "running", "saved", "failed", "cancelled") and its outcome's line, by its link. */
function queueRow(link) {
  return app.execute(
    `const row = [...document.querySelectorAll(".screen:not([hidden]) .queue-row")]
       .find((r) => r.querySelector(".queue-link")?.title === arguments[0]);
     return row && { state: row.classList[1], text: row.lastElementChild.firstElementChild?.textContent ?? "" };`,
    link,
  );
}

/** Waits until the row of `link` is in `state`; its line then. */
async function rowReaches(link, state, timeout = 150_000) {
  const row = await waitFor(async () => (await queueRow(link))?.state === state && queueRow(link), {
    timeout,
    interval: 250,
    what: `the row of ${link} to be ${state}`,
  });
  return row.text;
}

/** Presses a row's own button ("Cancel …", "Retry …"). */
async function pressRowButton(action, link) {
  await app.click(
    await app.execute(
      `return document.querySelector(".screen:not([hidden]) .queue-row button[aria-label=" + JSON.stringify(arguments[0]) + "]");`,
      `${action} ${link}`,
    ),
  );
}

/** Where the screenshots of this run go, when QUARN_SHOTS_DIR names a folder. */
async function shoot(name) {
  const folder = process.env.QUARN_SHOTS_DIR;
  if (!folder) return;
  await mkdir(folder, { recursive: true });
  await app.screenshot(path.join(folder, name));
}

describe("working in bulk in the desktop program", () => {
  it("exports the creator cards in follower order into Downloads as a CSV file", async () => {
    await openScreen("TikTok Finder");
    await app.type(await field("Who are you looking for?"), "cooking creators in Pakistan");
    await app.click(await button("Search TikTok"));
    await app.waitFor(
      `return [...document.querySelectorAll(".screen:not([hidden]) button")].some((b) => b.textContent === "Search TikTok")
         && document.querySelectorAll(".screen:not([hidden]) article.card").length > 1`,
      { timeout: 90_000, what: "the finished search" },
    );
    await app.execute(
      `const select = arguments[0];
       select.value = "followers";
       select.dispatchEvent(new Event("change", { bubbles: true }));`,
      await field("Sort by"),
    );
    const cards = await app.execute(
      `return [...document.querySelectorAll(".screen:not([hidden]) article.card")].map((card) => ({
         name: card.querySelector("h3").textContent,
         figures: card.querySelector("p.muted").textContent,
       }));`,
    );
    const figures = cards.map((card) => shownFigure(card.figures));
    assert.deepEqual(
      figures,
      [...figures].sort((a, b) => b - a),
      "cards in follower order",
    );
    await shoot("finder-sorted.png");

    await app.click(await button("Export CSV"));
    const banner = await app.waitFor(
      `const banner = document.querySelector(".screen:not([hidden]) .result-tools .banner");
       return banner && banner.textContent;`,
      { timeout: 30_000, what: "the export's outcome" },
    );
    const saved = (await readdir(app.home.downloads)).find((name) => /^tiktok-creators-\d{8}-\d{6}\.csv$/.test(name));
    assert.ok(saved, "the CSV file is in Downloads");
    assert.ok(banner.startsWith(`Saved ${app.platformPath(path.join(app.home.downloads, saved))}`), banner);
    const [header, ...rows] = await readCsv(path.join(app.home.downloads, saved));
    assert.equal(header[0], "Name");
    assert.deepEqual(
      rows.map((row) => row[0]),
      cards.map((card) => card.name),
    );
    await shoot("finder-exported.png");
  });

  it("finds channels for the placeholder's own example", async () => {
    await openScreen("YouTube Finder");
    await app.type(await field("Topic or channel"), "home cooks");
    await app.click(await button("Search YouTube"));
    const count = await app.waitFor(`return document.querySelectorAll(".screen:not([hidden]) article.card").length;`, {
      timeout: 90_000,
      what: "channel cards",
    });
    assert.ok(count > 0);
  });

  it("queues three TikTok links typed at once into three MP4 files and refuses the one that is not", async () => {
    await openScreen("TikTok Downloader");
    const before = new Set(await readdir(app.home.downloads));
    // The field still holds the link of the single download above; the paste replaces it.
    await steps.paste("TikTok link", PastedLinks);
    await app.click(await button("Download"));
    // The rows of the pasted links: the single download above has a row of its own before them.
    const pastedRows = (state) =>
      `return [...document.querySelectorAll(".screen:not([hidden]) .queue-row${state}")]
         .filter((row) => /video\\/880[123]/.test(row.textContent)).length === 3`;
    await app.waitFor(pastedRows(""), { what: "three queue rows" });
    await shoot("downloader-queue-running.png");
    const error = await app.execute(`return document.querySelector(".screen:not([hidden]) .banner.error")?.textContent`);
    assert.equal(error, "Paste a full TikTok link, including https://www.tiktok.com/. 1 link was not queued.");
    await app.waitFor(pastedRows(".saved"), {
      timeout: 300_000,
      interval: 500,
      what: "three saved rows",
    });
    await shoot("downloader-queue-saved.png");
    const added = (await readdir(app.home.downloads)).filter((name) => !before.has(name)).sort();
    assert.deepEqual(added, ["tiktok-8801.mp4", "tiktok-8802.mp4", "tiktok-8803.mp4"]);
    for (const name of added) await assertCompleteMp4(path.join(app.home.downloads, name));
  });

  it("cancels a queued YouTube download while its file streams and retries one that broke off, keeping only whole MP4 files", async () => {
    await openScreen("YouTube Downloader");
    const before = await readdir(app.home.downloads);
    const [cancelled, retried, plain] = ["queue-cancelled", "queue-retried", "queue-plain"].map((id) => `https://youtu.be/${id}`);
    // Rows run one at a time: the first file the service sends stops halfway and is held open, the
    // second breaks off halfway, the third comes whole, and so does the second's again.
    await injectFault(service.origin, { method: "GET", path: "/api/archive/result/*", drop: "stall-mid-body" });
    await injectFault(service.origin, { method: "GET", path: "/api/archive/result/*", drop: "mid-body" });
    try {
      await steps.paste("YouTube link", [cancelled, retried, plain].join("\n"));
      const notice = await field("I accept the legal notice");
      if (!(await app.execute("return arguments[0].checked", notice))) await app.click(notice);
      await app.click(await button("Download"));

      await rowReaches(cancelled, "running");
      await waitFor(async () => (await readdir(app.home.downloads)).some((name) => name.endsWith(".part")), {
        timeout: 150_000,
        what: "the first file streaming into Downloads",
      });
      await pressRowButton("Cancel", cancelled);
      assert.equal(await rowReaches(cancelled, "cancelled", 15_000), "Download cancelled.");

      assert.equal(await rowReaches(retried, "failed"), "ZOLT Quarn could not complete that request. Retry.");
      await pressRowButton("Retry", retried);
      for (const link of [plain, retried]) await rowReaches(link, "saved");
    } finally {
      await control(service.origin, "DELETE", "/__test/faults");
    }

    const names = [retried, plain].map((link) => `youtube-${link.split("/").at(-1)}-1080p.mp4`);
    for (const [link, name] of [
      [retried, names[0]],
      [plain, names[1]],
    ]) {
      const file = path.join(app.home.downloads, name);
      assert.equal((await queueRow(link)).text, `Saved ${app.platformPath(file)}`);
      await assertCompleteMp4(file);
    }
    // Nothing of the cancelled file and no partial file: Downloads holds what it held and the two videos.
    assert.deepEqual((await readdir(app.home.downloads)).sort(), [...before, ...names].sort());
  });
});

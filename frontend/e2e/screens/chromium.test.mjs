// The four work screens in Chromium, through the browser path of the front end against the stand-in
// service: a creator search whose cards arrive while it runs, a channel search, a TikTok and a
// YouTube download saved through the page's download, and one injected failure for each screen.
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, beforeEach, describe, it } from "node:test";
import { buildDir, startDevservice } from "../harness/desktop.mjs";
import { launchChromium } from "../foundation/chromium.mjs";
import { pageSteps, pasteText } from "../steps.mjs";
import { PastedLinks, assertCompleteMp4, control, injectFault, readCsv, shownFigure } from "./support.mjs";

let service;
let chromium;
let work;
let page;

before(async () => {
  work = await mkdtemp(path.join(tmpdir(), "screens-chromium-"));
  service = await startDevservice({ port: 0, frontend: path.join(buildDir, "frontend-dist") });
  chromium = await launchChromium();
  page = chromium.page;
  await page.goto(service.origin);
  await pageSteps(page).signIn();
});

after(async () => {
  await chromium?.close();
  await service?.stop();
  if (work) await rm(work, { recursive: true, force: true });
});

beforeEach(() => control(service.origin, "DELETE", "/__test/faults"));

/** The visible screen's container, so that labels shared by two screens stay apart. */
function shown() {
  return page.locator(".screen:not([hidden])");
}

async function open(label) {
  await page.getByRole("button", { name: new RegExp(label) }).click();
  return shown();
}

async function saveThroughDownload(screen, link, prepare = async () => {}) {
  await screen.getByLabel(/link/).fill(link);
  await prepare(screen);
  const download = page.waitForEvent("download", { timeout: 60_000 });
  await screen.getByRole("button", { name: "Download" }).click();
  const file = path.join(work, (await download).suggestedFilename());
  await (await download).saveAs(file);
  const banner = screen.locator(".banner.ok");
  await banner.waitFor({ timeout: 30_000 });
  return { file, banner: await banner.textContent() };
}

describe("work screens in Chromium", () => {
  it("shows creator cards while the search is still running", async () => {
    const screen = await open("TikTok Finder");
    await screen.getByLabel("Who are you looking for?").fill("cooking");
    await screen.getByLabel("Who are you looking for?").press("Enter");
    await screen.locator("article.card").first().waitFor({ timeout: 15_000 });
    assert.equal(await screen.getByRole("button", { name: "Searching…" }).count(), 1, "cards came before the end");
    // The drawn line ticks its seconds; a screen reader is told the stage alone.
    assert.match(await screen.locator(".progress-head").textContent(), /so far\. \d+s/);
    assert.match(await screen.getByRole("status").textContent(), /\d+ so far\.$/);

    await screen.getByRole("button", { name: "Search TikTok" }).waitFor({ timeout: 30_000 });
    assert.ok((await screen.locator("article.card").count()) > 0);
    assert.equal(await screen.locator(".banner.error").count(), 0);
    assert.match(await screen.locator("article.card").first().textContent(), /followers · .*likes/);
  });

  it("shows the service's refusal of a creator search", async () => {
    await injectFault(service.origin, {
      method: "POST",
      path: "/api/v1/discovery/search",
      status: 402,
      body: { ok: false, error: "Not enough credits for a search." },
    });
    const screen = await open("TikTok Finder");
    await screen.getByRole("button", { name: "Search TikTok" }).click();
    await screen.locator(".banner.error", { hasText: "Not enough credits for a search." }).waitFor();
  });

  it("finds channels and links each card to its channel in a new window", async () => {
    const screen = await open("YouTube Finder");
    await screen.getByLabel("Topic or channel").fill("cooking");
    await screen.getByRole("button", { name: "Search YouTube" }).click();
    await screen.locator("article.card").first().waitFor({ timeout: 30_000 });
    const link = screen.getByRole("link", { name: "Open channel" }).first();
    assert.match(await link.getAttribute("href"), /^https:\/\//);
    assert.equal(await link.getAttribute("target"), "_blank");
    assert.match(await screen.locator("article.card").first().textContent(), / subscribers/);
  });

  it("keeps the channel cards under a failed search", async () => {
    await injectFault(service.origin, {
      path: "/api/youtube/discover",
      status: 503,
      body: { ok: false, error: "The research service is busy. Retry." },
    });
    const screen = await open("YouTube Finder");
    const before = await screen.locator("article.card").count();
    assert.ok(before > 0, "the previous search left cards on screen");
    await screen.getByRole("button", { name: "Search YouTube" }).click();
    await screen.locator(".banner.error", { hasText: "The research service is busy. Retry." }).waitFor();
    assert.equal(await screen.locator("article.card").count(), before);
  });

  it("saves a TikTok video through the page's download", async () => {
    const screen = await open("TikTok Downloader");
    const saved = await saveThroughDownload(screen, "https://www.tiktok.com/@demo/video/7301", (s) =>
      s.getByLabel("File").selectOption({ label: "Modified video, 1.2×" }),
    );
    assert.match(path.basename(saved.file), /^tiktok-.*1\.2x\.mp4$/);
    assert.equal(saved.banner, `Saved ${path.basename(saved.file)}`);
    await assertCompleteMp4(saved.file);
  });

  it("ends a TikTok download after four failed polls in a row", async () => {
    await injectFault(service.origin, {
      method: "GET",
      path: "/api/download/speed/*",
      times: 4,
      status: 500,
      body: { ok: false, error: "The job store is offline." },
    });
    const screen = await open("TikTok Downloader");
    await screen.getByLabel("TikTok link").fill("https://www.tiktok.com/@demo/video/7302");
    await screen.getByRole("button", { name: "Download" }).click();
    await screen.locator(".banner.error", { hasText: "The job store is offline." }).waitFor({ timeout: 30_000 });
    assert.equal(await screen.locator(".banner.ok").count(), 0);
  });

  it("saves a YouTube video through the page's download", async () => {
    const screen = await open("YouTube Downloader");
    const saved = await saveThroughDownload(screen, "https://youtu.be/screens-e2e", async (s) => {
      await s.getByLabel("Quality").selectOption("720");
      await s.getByLabel("I accept the legal notice for this download.").check();
    });
    assert.match(path.basename(saved.file), /^youtube-.*720p\.mp4$/);
    assert.equal(saved.banner, `Saved ${path.basename(saved.file)}`);
    await assertCompleteMp4(saved.file);
  });

  it("shows a failed YouTube job's own sentence", async () => {
    await injectFault(service.origin, {
      method: "GET",
      path: "/api/archive/status/*",
      status: 200,
      body: { ok: false, status: "failed", error: "This video is private." },
    });
    const screen = await open("YouTube Downloader");
    await screen.getByLabel("YouTube link").fill("https://www.youtube.com/watch?v=private");
    await screen.getByLabel("I accept the legal notice for this download.").check();
    await screen.getByRole("button", { name: "Download" }).click();
    await screen.locator(".banner.error", { hasText: "This video is private." }).waitFor({ timeout: 30_000 });
  });
});

describe("working in bulk in Chromium", () => {
  it("sorts the creator cards by followers and exports them as the CSV shows them", async () => {
    const screen = await open("TikTok Finder");
    await screen.getByLabel("Who are you looking for?").fill("cooking creators in Pakistan");
    await screen.getByRole("button", { name: "Search TikTok" }).click();
    await screen.getByRole("button", { name: "Search TikTok" }).waitFor({ timeout: 60_000 });
    await screen.getByLabel("Sort by").selectOption({ label: "Most followers" });
    const cards = screen.locator("article.card");
    const figures = (await cards.locator("p.muted").allTextContents()).map(shownFigure);
    assert.ok(figures.length > 1, "the search found several creators");
    assert.deepEqual(
      figures,
      [...figures].sort((a, b) => b - a),
      "cards in follower order",
    );

    const download = page.waitForEvent("download");
    await screen.getByRole("button", { name: "Export CSV" }).click();
    const file = path.join(work, (await download).suggestedFilename());
    await (await download).saveAs(file);
    assert.match(path.basename(file), /^tiktok-creators-\d{8}-\d{6}\.csv$/);
    const [header, ...rows] = await readCsv(file);
    assert.deepEqual(header.slice(0, 2), ["Name", "Username"]);
    assert.deepEqual(
      rows.map((row) => row[0]),
      await cards.locator("h3").allTextContents(),
    );
    assert.deepEqual(
      rows.map((row) => `@${row[1]}`),
      await cards.locator(".meta .pill").filter({ hasText: /^@/ }).allTextContents(),
    );
    assert.ok(rows.every((row) => Number(row[4]) > 0 && row[8].startsWith("https://www.tiktok.com/@")));
    await screen.locator(".banner.ok", { hasText: `Saved ${path.basename(file)}` }).waitFor();
  });

  it("finds channels for the placeholder's own example", async () => {
    const screen = await open("YouTube Finder");
    await screen.getByLabel("Topic or channel").fill("home cooks");
    await screen.getByRole("button", { name: "Search YouTube" }).click();
    await screen.locator("article.card").first().waitFor({ timeout: 30_000 });
    assert.equal(await screen.locator("article.card").count(), 12);
    assert.equal(await screen.locator(".banner").count(), 0);
  });

  it("turns three pasted TikTok links into three MP4 files and refuses the one that is not", async () => {
    const screen = await open("TikTok Downloader");
    const downloads = [];
    page.on("download", (download) => downloads.push(download));
    await screen.getByLabel("File").selectOption({ label: "Original video" });
    const field = screen.getByLabel("TikTok link");
    await field.fill("");
    const rowsBefore = await screen.locator(".queue-row").count();
    await field.evaluate(pasteText, PastedLinks);
    await screen.getByRole("button", { name: "Download" }).click();
    await screen
      .locator(".banner.error", {
        hasText: "Paste a full TikTok link, including https://www.tiktok.com/. 1 link was not queued.",
      })
      .waitFor();
    assert.equal(await field.inputValue(), "https://example.com/not-a-tiktok");

    // The pasted links join the queue after the rows of the single downloads made earlier here.
    const rows = screen.getByLabel("Download queue").locator("li");
    await page.waitForFunction(
      (earlier) =>
        [...document.querySelectorAll(".screen:not([hidden]) .queue-row")].slice(earlier).filter((row) => row.matches(".saved"))
          .length === 3,
      rowsBefore,
      { timeout: 120_000 },
    );
    assert.equal(await rows.count(), rowsBefore + 3);
    const names = [];
    for (const download of downloads) {
      const file = path.join(work, download.suggestedFilename());
      await download.saveAs(file);
      await assertCompleteMp4(file);
      names.push(path.basename(file));
    }
    assert.deepEqual(names, ["tiktok-8801.mp4", "tiktok-8802.mp4", "tiktok-8803.mp4"]);
  });
});

/** The queue row of `link` on `screen`, whatever rows earlier tests left there. */
function queueRow(screen, link) {
  return screen.getByLabel("Download queue").locator("li", { hasText: link });
}

/** The GET requests the stand-in has logged under `prefix` since `since`, oldest first. */
async function requestsUnder(prefix, since = 0) {
  const query = new URLSearchParams({ path: `${prefix}*`, method: "GET", since: String(since) });
  return (await control(service.origin, "GET", `/__test/requests?${query}`)).requests;
}

/** The newest request number the stand-in has logged. */
async function lastRequestSeq() {
  const { requests } = await control(service.origin, "GET", "/__test/requests");
  return requests.length === 0 ? 0 : requests.at(-1).seq;
}

// Where the first row stands when it is cancelled. Its status answers come from faults, so the row
// stays at that point until the click, however slow the machine.
const StalledFile = "/api/download/speed/stalled/file";
const CancelMoments = [
  {
    moment: "while the service works on it",
    links: ["https://www.tiktok.com/@demo/video/9101", "https://www.tiktok.com/@demo/video/9102"],
    faults: [
      {
        method: "GET",
        path: "/api/download/speed/*",
        times: 100_000,
        status: 200,
        body: { ok: true, job: { status: "downloading", progress: 40 } },
      },
    ],
    shown: "40%",
  },
  {
    moment: "while its file streams",
    links: ["https://www.tiktok.com/@demo/video/9111", "https://www.tiktok.com/@demo/video/9112"],
    faults: [
      {
        method: "GET",
        path: "/api/download/speed/*",
        times: 1,
        status: 200,
        body: { ok: true, job: { status: "ready", progress: 100, downloadPath: StalledFile, filename: "tiktok-9111.mp4" } },
      },
      { method: "GET", path: StalledFile, drop: "stall-mid-body" },
    ],
    shown: "Saving the file.",
    streaming: StalledFile,
  },
];

describe("control over running work in Chromium", () => {
  for (const { moment, links, faults, shown: held, streaming } of CancelMoments) {
    it(`cancels a running TikTok download ${moment}, saves nothing of it and starts the next row`, async () => {
      for (const fault of faults) await injectFault(service.origin, fault);
      const screen = await open("TikTok Downloader");
      const names = [];
      const noteDownload = (download) => names.push(download.suggestedFilename());
      page.on("download", noteDownload);
      try {
        const since = await lastRequestSeq();
        await screen.getByLabel("TikTok link").fill(links.join(" "));
        await screen.getByRole("button", { name: "Download" }).click();
        const first = queueRow(screen, links[0]);
        await first.getByText(held).waitFor({ timeout: 60_000 });
        const [{ path: firstJob }] = await requestsUnder("/api/download/speed/", since);
        // A stream that goes on would end only when the stand-in gives up on it, a minute later.
        const streamEnd =
          streaming && page.waitForEvent("requestfailed", { predicate: (r) => r.url().endsWith(streaming), timeout: 30_000 });
        await first.getByRole("button", { name: `Cancel ${links[0]}` }).click();
        await first.getByText("Download cancelled.").waitFor();
        if (streamEnd) assert.equal((await streamEnd).failure()?.errorText, "net::ERR_ABORTED", "the stream was aborted");
        const pollsAtCancel = (await requestsUnder(firstJob, since)).length;
        await control(service.origin, "DELETE", "/__test/faults");

        await screen.locator(".queue-row.saved", { hasText: links[1] }).waitFor({ timeout: 120_000 });
        assert.deepEqual(names, [`tiktok-${links[1].split("/").at(-1)}.mp4`]);
        assert.equal(await first.getByText("Download cancelled.").count(), 1, "the cancelled row keeps its line");
        assert.equal(await screen.locator(".banner").count(), 0);
        // One status request may already have been on its way when Cancel was pressed; a follow that
        // went on would have asked again at every pace while the next row ran.
        assert.ok((await requestsUnder(firstJob, since)).length <= pollsAtCancel + 1, "no polling after Cancel");
        await screen.getByRole("button", { name: "Clear finished" }).click();
      } finally {
        page.off("download", noteDownload);
      }
    });
  }

  it("retries a failed row with the choices it was added with", async () => {
    await injectFault(service.origin, {
      method: "POST",
      path: "/api/download/speed",
      times: 1,
      status: 503,
      body: { ok: false, error: "The downloader is busy. Retry." },
    });
    const links = ["https://www.tiktok.com/@demo/video/9201", "https://www.tiktok.com/@demo/video/9202"];
    const screen = await open("TikTok Downloader");
    await screen.getByLabel("File").selectOption({ label: "Modified video, 1.2×" });
    await screen.getByLabel("TikTok link").fill(links.join(" "));
    await screen.getByRole("button", { name: "Download" }).click();
    const first = queueRow(screen, links[0]);
    await first.getByText("The downloader is busy. Retry.").waitFor({ timeout: 30_000 });
    await screen.getByLabel("File").selectOption({ label: "Original video" });
    const download = page.waitForEvent("download", {
      timeout: 120_000,
      predicate: (d) => d.suggestedFilename().includes("9201"),
    });
    await first.getByRole("button", { name: `Retry ${links[0]}` }).click();
    assert.match((await download).suggestedFilename(), /^tiktok-9201.*1\.2x\.mp4$/);
    for (const link of links) await screen.locator(".queue-row.saved", { hasText: link }).waitFor({ timeout: 120_000 });
    await screen.getByRole("button", { name: "Clear finished" }).click();
  });

  it("stops a search after the first cards, keeps them and still exports them", async () => {
    // Every status request answers with the same two creators still being checked, so the search
    // runs until Stop, however slow the machine.
    const found = ["Held Kitchen", "Slow Simmer"].map((name, i) => ({
      id: `held-${i}`,
      username: `held_${i}`,
      displayName: name,
      country: "PK",
      countryName: "Pakistan",
      countryCode: "PK",
      niche: "cooking",
      categories: [{ name: "cooking" }],
      followersStatus: "pending",
      statsStatus: "pending",
    }));
    await injectFault(service.origin, {
      method: "GET",
      path: "/api/v1/discovery/runs/*",
      times: 100_000,
      status: 200,
      body: {
        ok: true,
        searchRunId: "held",
        id: "held",
        pending: true,
        stage: "verifying_profiles",
        progress: 40,
        items: [],
        partialItems: found,
        warnings: [],
      },
    });
    const screen = await open("TikTok Finder");
    await screen.getByLabel("Who are you looking for?").fill("cooking");
    await screen.getByRole("button", { name: "Search TikTok" }).click();
    const cards = screen.locator("article.card");
    // The previous search's cards stay until this one reports its own.
    for (const { displayName } of found) await cards.filter({ hasText: displayName }).waitFor({ timeout: 60_000 });
    await screen.getByRole("button", { name: "Stop" }).click();
    await screen.getByText("Search stopped.").waitFor();
    const stoppedAt = await lastRequestSeq();
    await new Promise((resolve) => setTimeout(resolve, 3000));
    // One status request may already have been on its way when Stop was pressed.
    assert.ok((await requestsUnder("/api/v1/discovery/runs/", stoppedAt)).length <= 1, "no polling after Stop");
    assert.deepEqual((await cards.locator("h3").allTextContents()).sort(), found.map((c) => c.displayName).sort());
    assert.equal(await screen.locator(".banner.error").count(), 0);

    const download = page.waitForEvent("download");
    await screen.getByRole("button", { name: "Export CSV" }).click();
    const file = path.join(work, (await download).suggestedFilename());
    await (await download).saveAs(file);
    const [, ...rows] = await readCsv(file);
    assert.deepEqual(
      rows.map((row) => row[0]),
      await cards.locator("h3").allTextContents(),
    );
  });
});

// Screenshots of every screen and state of the front end in Chromium, in the light and the dark
// palette, written to a folder for review. Taken before and after a change that should leave the
// look alone, compare.mjs then tells whether any pixel moved:
//
//   node e2e/look/look.mjs <out folder> [frontend-dist folder]
//   node e2e/look/compare.mjs <before folder> <after folder> [diff folder]
//
// Two runs of the same build draw the same pixels, but for a few anti-aliased edges of the shots
// taken while a run is under way: each palette gets a fresh stand-in service, so credits and job
// numbers start alike; the ledger's times and the studio's job name are pinned; and the page's clock
// stands still while a run's first state is shot, so its seconds counter reads the same.
import { mkdir, rm } from "node:fs/promises";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { buildDir } from "../harness/desktop.mjs";
import { Runs, startAuditService, signIn } from "../app/axeAudit.mjs";
import { launchChromium } from "../foundation/chromium.mjs";
import { PastedLinks, injectFault } from "../screens/support.mjs";
import { pasteText } from "../steps.mjs";

const Palettes = ["light", "dark"];
const Wide = { width: 1180, height: 780 };
// The two narrow layouts the style sheet has: one column under 860 px, tighter still under 420 px.
const NarrowWidths = [820, 400];

/** Shoots the page as it now stands, the whole length of it, with animations stopped where they start. */
async function shoot(page, folder, name) {
  await page.evaluate(async () => {
    await document.fonts.ready;
    await Promise.all([...document.images].map((image) => image.decode().catch(() => {})));
  });
  await page.screenshot({ path: path.join(folder, `${name}.png`), fullPage: true, animations: "disabled", caret: "hide" });
}

function shown(page) {
  return page.locator(".screen:not([hidden])");
}

async function open(page, label) {
  await page.getByRole("button", { name: new RegExp(label) }).click();
  return shown(page);
}

/** The sign-in card in each of its states, then signed in. */
async function signInStates(page, origin, snap) {
  await page.goto(origin);
  await page.getByLabel("Email or username").waitFor();
  await snap("signin");
  await page.keyboard.press("Tab");
  await snap("signin-focus-ring");

  for (const width of NarrowWidths) {
    await page.setViewportSize({ ...Wide, width });
    await snap(`signin-${width}px`);
  }
  await page.setViewportSize(Wide);

  await page.getByLabel("Email or username").fill("demo");
  await page.getByLabel("Password").fill("not-the-password");
  await page.getByRole("button", { name: "Enter the desk" }).click();
  await page.locator(".banner.error").waitFor();
  await snap("signin-refused");

  await page.getByRole("tab", { name: "WhatsApp" }).click();
  await snap("signin-whatsapp");
  await page.getByLabel("WhatsApp number", { exact: true }).fill("3001234567");
  await page.getByRole("button", { name: "Send WhatsApp code" }).click();
  await page.getByRole("button", { name: "Send a new code" }).waitFor();
  await snap("signin-whatsapp-code");
  await page.setViewportSize({ ...Wide, width: NarrowWidths[0] });
  await snap(`signin-whatsapp-code-${NarrowWidths[0]}px`);
  await page.setViewportSize(Wide);

  await page.getByRole("tab", { name: "Password" }).click();
  await signIn(page);
}

/** Each work screen idle, running (held at its first request) and finished. */
async function workStates(page, origin, snap) {
  for (const run of Runs) {
    const name = run.screen.toLowerCase().replace(/ /g, "-");
    const screen = await open(page, run.screen);
    await snap(`${name}-idle`);
    await injectFault(origin, { method: "POST", path: run.held, delayMs: 3000, times: 1 });
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
    await run.start(screen);
    // A downloader shows the run's progress line and, in its queue, one for the link it works on.
    await screen.locator(".progress").first().waitFor();
    await snap(`${name}-running`);
    await page.clock.resume();
    await run.ended(screen).first().waitFor({ timeout: 90_000 });
    await page.waitForFunction(() => !document.querySelector(".screen:not([hidden]) .progress"), null, { timeout: 90_000 });
    await snap(`${name}-finished`);
  }
}

/** The TikTok download queue with saved rows, a refused link and a failed row. */
async function queueStates(page, origin, snap) {
  const screen = await open(page, "TikTok Downloader");
  const field = screen.getByLabel("TikTok link");
  await field.fill("");
  // The screen's own run above left its link in the queue.
  const clear = screen.getByRole("button", { name: "Clear finished" });
  if ((await clear.count()) > 0) await clear.click();
  await injectFault(origin, {
    method: "POST",
    path: "/api/download/speed",
    status: 503,
    body: { ok: false, error: "The download service is busy. Retry." },
  });
  await field.evaluate(pasteText, PastedLinks);
  await screen.getByRole("button", { name: "Download" }).click();
  await page.waitForFunction(
    () => {
      const rows = [...document.querySelectorAll(".screen:not([hidden]) .queue-row")];
      return rows.length === 3 && rows.every((row) => row.classList.contains("saved") || row.classList.contains("failed"));
    },
    null,
    { timeout: 120_000 },
  );
  await snap("queue");
  for (const width of NarrowWidths) {
    await page.setViewportSize({ ...Wide, width });
    await snap(`queue-${width}px`);
  }
  await page.setViewportSize(Wide);
}

async function accountStates(page, snap) {
  await open(page, "Account");
  await snap("account");
  for (const width of NarrowWidths) {
    await page.setViewportSize({ ...Wide, width });
    await snap(`account-${width}px`);
  }
  await page.setViewportSize(Wide);
}

const LedgerTime = "2026-01-15T09:30:00Z";
const PreparedJob = "tfs_look0000";

/** Rewrites the JSON answers to requests matching `url` with `change(body)`. */
function rewriteAnswers(page, url, change) {
  return page.route(url, async (route) => {
    const response = await route.fetch();
    const body = await response.json();
    change(body);
    await route.fulfill({ response, json: body });
  });
}

/** Gives what the service makes up afresh each run, the ledger's times and the studio's job name,
 *  one value, so it draws the same every run. The walk never merges, so the job name goes nowhere. */
async function pinChangingValues(page) {
  await rewriteAnswers(page, "**/api/credits", (body) => {
    for (const entry of body.history ?? []) entry.createdAt = LedgerTime;
  });
  await rewriteAnswers(page, "**/tfs/api/transform/prepare", (body) => {
    if (body.jobId) body.jobId = PreparedJob;
  });
}

/** Writes `<out>/<palette>/<state>.png` for every state in both palettes. */
async function shootEveryState(frontend, out) {
  for (const colorScheme of Palettes) {
    const folder = path.join(out, colorScheme);
    // A state that a change removes must not linger from an earlier run.
    await rm(folder, { recursive: true, force: true });
    await mkdir(folder, { recursive: true });
    const service = await startAuditService(frontend);
    const chromium = await launchChromium(Wide, { colorScheme });
    try {
      const { page } = chromium;
      await page.clock.install();
      await pinChangingValues(page);
      let count = 0;
      const snap = (state) => shoot(page, folder, `${String(++count).padStart(2, "0")}-${state}`);
      await signInStates(page, service.origin, snap);
      await workStates(page, service.origin, snap);
      await queueStates(page, service.origin, snap);
      await accountStates(page, snap);
    } finally {
      await chromium.close();
      await service.stop();
    }
  }
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  if (!process.argv[2]) throw new Error("usage: node e2e/look/look.mjs <out folder> [frontend-dist folder]");
  await shootEveryState(path.resolve(process.argv[3] ?? path.join(buildDir, "frontend-dist")), path.resolve(process.argv[2]));
}

// axe-core over every screen and state of the front end in Chromium: signed out, each work screen
// idle, running and finished, and Account. Used by the end-to-end test, and on its own to print
// what axe reports for a build:
//
//   node e2e/app/axeAudit.mjs <frontend-dist folder> [light|dark]
import { readFile } from "node:fs/promises";
import { createRequire } from "node:module";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { buildDir, startDevservice } from "../harness/desktop.mjs";
import { launchChromium } from "../foundation/chromium.mjs";
import { control, injectFault } from "../screens/support.mjs";
import { pageSteps } from "../steps.mjs";

const axeSource = await readFile(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

/** axe's violations on the page as it is now: [{ id, impact, help, targets }]. */
export async function axeViolations(page) {
  // Evaluated rather than added as a script element, so the page's content policy does not apply.
  if (!(await page.evaluate(() => typeof window.axe === "object"))) await page.evaluate(axeSource);
  return page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ["violations"] });
    return result.violations.map((v) => ({
      id: v.id,
      impact: v.impact,
      help: v.help,
      targets: v.nodes.map((node) => node.target.join(" ")),
    }));
  });
}

export const signIn = (page) => pageSteps(page).signIn();

function shown(page) {
  return page.locator(".screen:not([hidden])");
}

// Each work screen's one run: the request to hold so its running state stays in sight, fill its
// inputs, start, and the sign that it ended.
export const Runs = [
  {
    screen: "TikTok Finder",
    held: "/api/v1/discovery/search",
    async start(screen) {
      await screen.getByLabel("Who are you looking for?").fill("cooking");
      await screen.getByRole("button", { name: "Search TikTok" }).click();
    },
    ended: (screen) => screen.getByRole("button", { name: "Search TikTok" }),
  },
  {
    screen: "TikTok Downloader",
    held: "/api/download/speed",
    async start(screen) {
      await screen.getByLabel("TikTok link").fill("https://www.tiktok.com/@demo/video/7301");
      await screen.getByRole("button", { name: "Download" }).click();
    },
    ended: (screen) => screen.locator(".banner.ok, .banner.error"),
  },
  {
    screen: "YouTube Finder",
    held: "/api/youtube/discover",
    async start(screen) {
      await screen.getByLabel("Topic or channel").fill("cooking");
      await screen.getByRole("button", { name: "Search YouTube" }).click();
    },
    ended: (screen) => screen.getByRole("button", { name: "Search YouTube" }),
  },
  {
    screen: "YouTube Downloader",
    held: "/api/archive/download",
    async start(screen) {
      await screen.getByLabel("YouTube link").fill("https://www.youtube.com/watch?v=axe-audit");
      await screen.getByLabel("I accept the legal notice for this download.").check();
      await screen.getByRole("button", { name: "Download" }).click();
    },
    ended: (screen) => screen.locator(".banner.ok, .banner.error"),
  },
  {
    screen: "Transform Studio",
    held: "/tfs/api/transform/prepare",
    async start(screen) {
      await screen.getByLabel("Source video").fill("https://youtu.be/axe-audit");
      await screen.getByRole("button", { name: "Prepare source" }).click();
    },
    ended: (screen) => screen.getByText("The source video is ready. Record the reaction."),
  },
];

/**
 * Walks every state and calls `check(state, violations)` in each. The service is held for a moment
 * at each run's first request, so the running state is seen for certain.
 */
export async function auditEveryState(page, origin, check) {
  await page.goto(origin);
  await page.getByLabel("Email or username").waitFor();
  await check("signed out", await axeViolations(page));
  await signIn(page);
  for (const run of Runs) {
    await page.getByRole("button", { name: new RegExp(run.screen) }).click();
    const screen = shown(page);
    await check(`${run.screen}, idle`, await axeViolations(page));
    await injectFault(origin, { method: "POST", path: run.held, delayMs: 1500, times: 1 });
    await run.start(screen);
    // The screen's own progress line, the one telling its stage; a download's queue row shows one
    // of its own beside it.
    const progress = screen.locator(".progress", { has: page.getByRole("status") });
    await progress.waitFor();
    await check(`${run.screen}, running`, await axeViolations(page));
    await run.ended(screen).first().waitFor({ timeout: 90_000 });
    await screen.locator(".progress").first().waitFor({ state: "detached", timeout: 90_000 });
    await check(`${run.screen}, finished`, await axeViolations(page));
  }
  await page.getByRole("button", { name: /Account/ }).click();
  await check("Account", await axeViolations(page));
}

/** Starts the stand-in service with `frontend` and jobs five times faster than the real service's. */
export async function startAuditService(frontend) {
  const service = await startDevservice({ port: 0, frontend });
  await control(service.origin, "POST", "/__test/speed", { factor: 5 });
  return service;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const frontend = path.resolve(process.argv[2] ?? path.join(buildDir, "frontend-dist"));
  const colorScheme = process.argv[3] ?? "light";
  const service = await startAuditService(frontend);
  const chromium = await launchChromium({ width: 1180, height: 780 }, { colorScheme });
  try {
    await auditEveryState(chromium.page, service.origin, (state, violations) => {
      console.log(`## ${state}`);
      if (violations.length === 0) console.log("none");
      for (const v of violations) console.log(`- ${v.impact} ${v.id}: ${v.help} (${v.targets.join(", ")})`);
    });
  } finally {
    await chromium.close();
    await service.stop();
  }
}

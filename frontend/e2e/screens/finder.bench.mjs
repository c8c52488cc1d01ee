// TikTok Finder with 5,000 creators on screen (500 in a quick run), in Chromium and in the desktop
// program under Xvfb, each against the stand-in service with its result limit raised:
//   finder_5000_longest_task_streaming_ms_*  the longest the page was busy while the search's rows
//                                            streamed in and were first drawn
//   finder_5000_keystroke_ms_*               one keystroke in the filter box to the next frame (median)
//   finder_5000_sort_ms_*                    one change of the sort order to the next frame (median)
//   finder_5000_switch_back_ms_*             back to the finder from another screen, to the next frame
// The suffix names the environment: _chromium or _desktop. BUILD_DIR selects the build (default build/).
import assert from "node:assert/strict";
import path from "node:path";

const root = path.resolve(import.meta.dirname, "..", "..", "..");
process.env.QUARN_BUILD_DIR = path.resolve(root, process.env.BUILD_DIR ?? "build");
const { buildDir, startDesktop, startDevservice } = await import("../harness/desktop.mjs");
const { launchChromium } = await import("../foundation/chromium.mjs");
const { pageSteps, windowSteps } = await import("../steps.mjs");
const { inChromium, inDesktop, median } = await import("./finderProbe.mjs");
const { pick } = await import("../../../bench/quick_mode.mjs");

const Rows = pick(5000, 500);
// Narrowing the list one letter at a time, then widening it back to every row.
const Keystrokes = ["c", "co", "coo", "cook", "cooki", "cook", "coo", "co", "c", ""];
const Sorts = ["followers", "likes", "service", "followers", "likes", "service"];
const Switches = pick(5, 2);

async function measure(probe, environment) {
  // A phrase of filler words only finds every creator of the stand-in's catalogue.
  const search = await probe("search", "creators");
  assert.equal(search.counted, `${Rows} shown`, "the search brought every row");
  const keystrokes = await probe("filter", Keystrokes);
  const sorts = await probe("sort", Sorts);
  const switches = await probe("switch", Switches);
  const figure = (name, value) => console.log(`finder_5000_${name}_${environment}: ${Math.round(value)} ms`);
  figure("longest_task_streaming_ms", search.longestTaskMs);
  figure("keystroke_ms", median(keystrokes));
  figure("keystroke_worst_ms", Math.max(...keystrokes));
  figure("sort_ms", median(sorts));
  figure("switch_back_ms", median(switches));
}

const service = await startDevservice({
  frontend: path.join(buildDir, "frontend-dist"),
  args: ["--result-limit", String(Rows)],
});
try {
  const chromium = await launchChromium();
  try {
    const { page } = chromium;
    await page.goto(service.origin);
    await pageSteps(page).signIn();
    await measure(inChromium(page), "chromium");
  } finally {
    await chromium.close();
  }

  const app = await startDesktop();
  try {
    await windowSteps(app).signIn();
    await measure(inDesktop(app), "desktop");
  } finally {
    await app.quit();
  }
} finally {
  await service.stop();
}

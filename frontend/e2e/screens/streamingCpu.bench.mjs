// CPU of the desktop program's whole process tree (the program, its web and network processes) while
// a TikTok Finder search streams its rows in, against the same tree signed in and idle on that
// screen, measured in the same run. Service time runs at a quarter of its speed, so the search is
// still running when the measurement ends.
//   search_streaming_cpu_percent              per cent of one core, while the search runs
//   search_streaming_bar_hidden_cpu_percent   the same for a second search with the sliding bar
//                                             hidden: the floor of the rest of the page while rows
//                                             stream in, so the bar's own cost is the difference
//   finder_idle_cpu_percent                   the same with nothing running
// BUILD_DIR selects the build (default build/).
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";

const root = path.resolve(import.meta.dirname, "..", "..", "..");
process.env.QUARN_BUILD_DIR = path.resolve(root, process.env.BUILD_DIR ?? "build");
const { processTree, sleep, startDesktop, startDevservice } = await import("../harness/desktop.mjs");
const { control } = await import("./support.mjs");
const { shownButton, shownField, windowSteps } = await import("../steps.mjs");
const { pick } = await import("../../../bench/quick_mode.mjs");

const Seconds = pick(10, 2);
const TicksPerSecond = 100; // USER_HZ on Linux

/** User and system CPU ticks of `pid` and every process below it so far. */
function treeTicks(pid) {
  let ticks = 0;
  for (const member of processTree(pid)) {
    try {
      const stat = readFileSync(`/proc/${member}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // gone meanwhile
    }
  }
  return ticks;
}

async function cpuPercentOver(pid, seconds) {
  const ticks = treeTicks(pid);
  const started = performance.now();
  await sleep(seconds * 1000);
  const elapsed = (performance.now() - started) / 1000;
  return ((treeTicks(pid) - ticks) / TicksPerSecond / elapsed) * 100;
}

const Busy = `return document.querySelector(".screen:not([hidden]) section[aria-busy]").getAttribute("aria-busy");`;

/** Starts the search typed in the finder and measures the tree's CPU once it has shown cards. */
async function streamingSearch(app, program) {
  await app.click(await shownButton(app, "Search TikTok"));
  await app.waitFor(
    `return document.querySelector(".screen:not([hidden]) article.card") && ${Busy.slice("return ".length, -1)} === "true"`,
    {
      timeout: 30_000,
      what: "the first cards of a running search",
    },
  );
  const percent = await cpuPercentOver(program, Seconds);
  assert.equal(await app.execute(Busy), "true", "the search was still running at the end of the measurement");
  return percent;
}

const service = await startDevservice();
const app = await startDesktop();
try {
  await windowSteps(app).signIn();
  const program = app.programPid();
  await sleep(1000);
  const idle = await cpuPercentOver(program, Seconds);
  await control(service.origin, "POST", "/__test/speed", { factor: 0.25 });
  await app.type(await shownField(app, "Who are you looking for?"), "cooking creators");
  const streaming = await streamingSearch(app, program);
  // The floor: the same search once more, over the cards of the first, without the bar.
  await app.click(await shownButton(app, "Stop"));
  await app.execute(
    `const style = document.createElement("style");
     style.textContent = ".progress-track { display: none; }";
     document.head.append(style);`,
  );
  const barHidden = await streamingSearch(app, program);
  console.log(`search_streaming_cpu_percent: ${streaming.toFixed(1)} %`);
  console.log(`search_streaming_bar_hidden_cpu_percent: ${barHidden.toFixed(1)} %`);
  console.log(`finder_idle_cpu_percent: ${idle.toFixed(1)} %`);
} finally {
  await app.quit();
  await service.stop();
}

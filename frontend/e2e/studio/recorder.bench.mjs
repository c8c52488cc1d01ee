// Recorder benchmark in the desktop program under Xvfb with WebKitGTK's mock camera: CPU of the web
// process while the studio records 640×480 at 30 fps for 10 s, averaged, against the same process
// with the camera on and nothing recording, measured in the same run.
// Uses the build in $BUILD_DIR (default build/) and the stand-in service on that build's port.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";

const root = path.resolve(import.meta.dirname, "..", "..", "..");
process.env.QUARN_BUILD_DIR = path.resolve(root, process.env.BUILD_DIR ?? "build");
const { sleep, startDesktop, startFastService } = await import("./support.mjs");
const { click, openCameraAllowing, openStudio, seeText } = await import("./desktopStudio.mjs");
const { pick } = await import("../../../bench/quick_mode.mjs");
const { webProcessPid } = await import("../harness/desktop.mjs");

const Seconds = pick(10, 2);
const TicksPerSecond = 100; // USER_HZ on Linux

/** The web process below `pid`; the bench cannot measure without one. */
function webProcess(pid) {
  const found = webProcessPid(pid);
  if (!found) throw new Error("no web process found");
  return found;
}

/** User and system CPU ticks `pid` has used so far. */
function cpuTicks(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return Number(fields[11]) + Number(fields[12]);
}

async function cpuPercentOver(pid, seconds) {
  const ticks = cpuTicks(pid);
  const started = performance.now();
  await sleep(seconds * 1000);
  const elapsed = (performance.now() - started) / 1000;
  return ((cpuTicks(pid) - ticks) / TicksPerSecond / elapsed) * 100;
}

const CameraSize = `const v = document.querySelector(".screen:not([hidden]) video"); return [v.videoWidth, v.videoHeight];`;

const service = await startFastService();
const app = await startDesktop({ args: ["--test-mock-capture"] });
try {
  await openStudio(app);
  await openCameraAllowing(app);
  assert.deepEqual(await app.execute(CameraSize), [640, 480], "the mock camera's picture size");
  const web = webProcess(app.programPid());
  await sleep(1000);
  const idle = await cpuPercentOver(web, Seconds / 2);
  await click(app, "Record reaction");
  await seeText(app, "Recording the reaction.");
  const recording = await cpuPercentOver(web, Seconds);
  await click(app, "Stop");
  await seeText(app, "Reaction recorded. Merge when it looks right.");
  console.log(`recorder_cpu_percent: ${recording.toFixed(1)} %`);
  console.log(`recorder_camera_idle_cpu_percent: ${idle.toFixed(1)} %`);
} finally {
  await app.quit();
  await service.stop();
}

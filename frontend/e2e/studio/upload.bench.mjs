// Transform Studio benchmark in the desktop program under Xvfb: an 80 MiB reaction file picked in
// the studio and sent through the bridge in 32 KiB chunks, timed from the first chunk's progress
// report to the last one (the merge request follows at once), with the longest gap between two
// animation frames meanwhile. Uses the build in $BUILD_DIR (default build/) and port 8787.
import { openSync, closeSync, writeSync } from "node:fs";
import path from "node:path";
import { randomFillSync } from "node:crypto";

// The desktop library reads the build folder when it loads, so it is set before the imports run.
const root = path.resolve(import.meta.dirname, "..", "..", "..");
process.env.QUARN_BUILD_DIR = path.resolve(root, process.env.BUILD_DIR ?? "build");
const { startDesktop, startFastService, waitFor } = await import("./support.mjs");
const { click, prepareInStudio, seeText, typeInto } = await import("./desktopStudio.mjs");

const ReactionBytes = 80 * 1024 * 1024;

// Watches the progress line: the first figure appears after the first chunk, 99 after the last.
const WatchUpload = `
  const watch = { first: 0, last: 0, maxGap: 0 };
  window.__studioUpload = watch;
  let previous = 0;
  const frame = (now) => {
    if (watch.first && previous) watch.maxGap = Math.max(watch.maxGap, now - previous);
    previous = now;
    if (!watch.last) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  const observer = new MutationObserver(() => {
    const figure = document.querySelector(".screen:not([hidden]) .progress-head span:last-child");
    const text = figure ? figure.textContent : "";
    if (!watch.first && /^\\d+%$/.test(text)) watch.first = performance.now();
    if (!watch.last && text === "99%") {
      watch.last = performance.now();
      observer.disconnect();
    }
  });
  observer.observe(document.body, { subtree: true, childList: true, characterData: true });`;

function writeReaction(file) {
  const fd = openSync(file, "w");
  const block = Buffer.alloc(1024 * 1024);
  for (let written = 0; written < ReactionBytes; written += block.length) writeSync(fd, randomFillSync(block));
  closeSync(fd);
}

const service = await startFastService({ port: 8787 });
const app = await startDesktop();
try {
  await prepareInStudio(app);
  const file = path.join(app.home.root, "reaction.webm");
  writeReaction(file);
  await typeInto(app, '.screen:not([hidden]) input[type="file"]', file);
  await seeText(app, "Reaction video ready. Merge when it looks right.");
  await app.execute(WatchUpload);
  await click(app, "Merge and save");
  const watch = await waitFor(
    async () => {
      const seen = await app.execute("return window.__studioUpload");
      return seen.last ? seen : undefined;
    },
    { timeout: 600_000, interval: 250, what: "the upload to finish" },
  );
  console.log(`reaction_upload_80mib_s: ${((watch.last - watch.first) / 1000).toFixed(2)} s`);
  console.log(`upload_max_frame_gap_ms: ${Math.round(watch.maxGap)} ms`);
} finally {
  await app.quit();
  await service.stop();
}

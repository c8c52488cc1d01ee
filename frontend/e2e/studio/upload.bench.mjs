// Transform Studio benchmark in the desktop program under Xvfb: an 80 MiB reaction file picked in
// the studio and sent through the bridge in 32 KiB chunks, timed from the first chunk's progress
// report to the last one (the merge request follows at once), with the longest gap between two
// animation frames meanwhile; then, as its floor, the same bytes as back-to-back chunk POSTs to the
// program's own origin with no page work between them. Uses the build in $BUILD_DIR (default
// build/) and the stand-in service on that build's port.
import { openSync, closeSync, writeSync } from "node:fs";
import path from "node:path";
import { randomFillSync } from "node:crypto";

// The desktop library reads the build folder when it loads, so it is set before the imports run.
const root = path.resolve(import.meta.dirname, "..", "..", "..");
process.env.QUARN_BUILD_DIR = path.resolve(root, process.env.BUILD_DIR ?? "build");
const { startDesktop, startFastService, waitFor } = await import("./support.mjs");
const { click, prepareInStudio, seeText, typeInto } = await import("./desktopStudio.mjs");
const { pick } = await import("../../../bench/quick_mode.mjs");

// The figures' names keep the full run's size; a quick run only shows that the benchmark still runs.
const ReactionBytes = pick(80, 4) * 1024 * 1024;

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

// The floor: the bridge's own transport for chunks, one 32 KiB body after another. The program
// takes a chunk only with this run's call key, which lives in the bridge alone, so the chunks go
// through the bridge as the page's do: a Uint8Array chunk travels as a bare POST of its bytes.
const FloorUpload = `
  const [total, chunkBytes, done] = arguments;
  (async () => {
    const bridge = window.__ZOLT_QUARN__;
    const id = await bridge.invoke("studio_upload_begin", {});
    const chunk = new Uint8Array(chunkBytes).map((_, i) => (i * 31) % 256);
    const started = performance.now();
    for (let sent = 0; sent < total; sent += chunkBytes) await bridge.invoke("studio_upload_chunk", { id, chunk });
    done({ seconds: (performance.now() - started) / 1000 });
  })().catch((error) => done({ error: String(error) }));`;
const Idle = `return !document.querySelector('.screen:not([hidden]) section[aria-busy="true"]');`;

function writeReaction(file) {
  const fd = openSync(file, "w");
  const block = Buffer.alloc(1024 * 1024);
  for (let written = 0; written < ReactionBytes; written += block.length) writeSync(fd, randomFillSync(block));
  closeSync(fd);
}

const service = await startFastService();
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
  const seconds = (watch.last - watch.first) / 1000;
  // The merge of random bytes fails on the service; the floor runs once it has.
  await waitFor(() => app.execute(Idle), { timeout: 120_000, what: "the merge to end" });
  const floor = await app.executeAsync(FloorUpload, ReactionBytes, 32 * 1024);
  if (floor.error) throw new Error(floor.error);
  console.log(`reaction_upload_80mib_s: ${seconds.toFixed(2)} s`);
  console.log(`upload_max_frame_gap_ms: ${Math.round(watch.maxGap)} ms`);
  console.log(`reaction_upload_floor_s: ${floor.seconds.toFixed(2)} s`);
  console.log(`reaction_upload_over_floor_ratio: ${(seconds / floor.seconds).toFixed(2)} x`);
} finally {
  await app.quit();
  await service.stop();
}

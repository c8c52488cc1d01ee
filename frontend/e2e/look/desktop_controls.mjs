// Screenshots, in the real desktop window at its opening size, of a download queue with a cancelled
// row and of the saved-files list, in the light or the dark palette:
//
//   node e2e/look/desktop_controls.mjs <out folder> light|dark
//
// Run after a build; it starts the stand-in service and the program itself.
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { startDesktop, startDevservice, waitFor } from "../harness/desktop.mjs";
import { control } from "../screens/support.mjs";
import { shownButton, shownField, windowSteps } from "../steps.mjs";

const [out, palette = "light"] = process.argv.slice(2);
if (!out) throw new Error("usage: desktop_controls.mjs <out folder> light|dark");
await mkdir(out, { recursive: true });

const service = await startDevservice();
const app = await startDesktop({ env: palette === "dark" ? { GTK_THEME: "Adwaita:dark" } : {} });
try {
  const steps = windowSteps(app);
  await steps.signIn();
  await steps.openScreen("TikTok Downloader");
  // The first row's first status request hangs, so that it is cancelled while it runs.
  await control(service.origin, "POST", "/__test/faults", {
    method: "GET",
    path: "/api/download/speed/*",
    times: 1,
    delayMs: 30_000,
  });
  await app.type(
    await shownField(app, "TikTok link"),
    "https://www.tiktok.com/@demo/video/7401 https://www.tiktok.com/@demo/video/7402 https://www.tiktok.com/@demo/video/7403",
  );
  await app.click(await shownButton(app, "Download"));
  const cancel = await app.waitFor(`return document.querySelector(".queue-row.running button")`, { what: "the running row" });
  await app.click(cancel);
  await app.waitFor(`return document.querySelectorAll(".queue-row.saved").length === 2`, {
    timeout: 240_000,
    interval: 500,
    what: "the other rows saved",
  });
  await app.screenshot(path.join(out, `cancelled-row-${palette}.png`));

  await app.click(await app.execute(`return document.querySelector(".saved-files-btn")`));
  await waitFor(() => app.execute(`return document.querySelectorAll(".saved-files .saved-file").length === 2`), {
    what: "the saved-files list",
  });
  await app.screenshot(path.join(out, `saved-files-${palette}.png`));
} finally {
  await app.quit();
  await service.stop();
}

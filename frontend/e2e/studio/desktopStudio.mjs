// Driving Transform Studio in the desktop program through WebDriver, shared by its end-to-end test
// and its benchmark.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";
import { windowSteps } from "../steps.mjs";
import { SourceLink, probe, waitFor } from "./support.mjs";

// Scripts run inside the visible screen only: every screen exists at once, hidden when not chosen.
const ClickButton = `
  const [name] = arguments;
  const screen = document.querySelector(".screen:not([hidden])") || document;
  const button = [...screen.querySelectorAll("button"), ...document.querySelectorAll("nav button")]
    .find((b) => b.textContent.trim() === name || b.textContent.startsWith(name));
  if (!button || button.disabled) return false;
  button.click();
  return true;`;
const ShowsText = `
  const [text] = arguments;
  const errors = [...document.querySelectorAll(".screen:not([hidden]) .banner.error")].map((b) => b.textContent);
  if (errors.length) return "error: " + errors.join(" | ");
  return document.body.innerText.includes(text) ? "yes" : "";`;
// The page's policy lets no script read a blob: address, so the recording is judged as the
// preview plays it. A WebM whose header holds no length (Chromium's own recorder writes none, so
// the preview says Infinity) gives it once the preview is sought past its end.
export const PreviewRecording = `
  const done = arguments[arguments.length - 1];
  const preview = document.querySelector('.screen:not([hidden]) video[aria-label="Reaction preview"]');
  const report = () => done({ width: preview.videoWidth, height: preview.videoHeight, duration: preview.duration });
  const measure = () => {
    if (Number.isFinite(preview.duration)) return report();
    const known = () => {
      if (!Number.isFinite(preview.duration)) return;
      preview.removeEventListener("durationchange", known);
      preview.currentTime = 0;
      report();
    };
    preview.addEventListener("durationchange", known);
    preview.currentTime = Number.MAX_SAFE_INTEGER;
  };
  if (preview.readyState >= 1) measure();
  else preview.addEventListener("loadedmetadata", measure, { once: true });`;

export async function click(app, name) {
  await waitFor(() => app.execute(ClickButton, name), { what: `the button "${name}"` });
}

export async function seeText(app, text, timeout = 30_000) {
  const seen = await waitFor(() => app.execute(ShowsText, text), { timeout, what: `"${text}"` });
  assert.equal(seen, "yes", `waiting for "${text}"`);
}

export async function typeInto(app, selector, text) {
  const field = await waitFor(() => app.find(selector), { what: selector });
  await app.type(field, text);
}

const CameraOn = `return [...document.querySelectorAll(".screen:not([hidden]) button")].some((b) => b.textContent === "Camera on");`;

/**
 * Presses Allow on the program's camera question when one shows: the question's text where the
 * session can read it (the Windows window's message box), "" when none showed, null otherwise.
 */
async function allowCamera(app) {
  if (app.answerQuestion) return app.answerQuestion("Camera and microphone", "&Yes");
  const dialog = (await app.x("xdotool", "search", "--name", "^Camera and microphone$").catch(() => "")).split("\n")[0];
  if (!dialog) return "";
  await app.x("xdotool", "windowfocus", "--sync", dialog);
  await app.x("xdotool", "key", "--clearmodifiers", "alt+a");
  return null;
}

/**
 * Opens the camera, answering the program's camera question with Allow as the user would when it
 * asks (a session under automation may be granted without asking). Resolves with the questions
 * whose text the session could read.
 */
export async function openCameraAllowing(app) {
  await click(app, "Open camera and mic");
  const questions = [];
  await waitFor(
    async () => {
      if (await app.execute(CameraOn)) return true;
      const asked = await allowCamera(app);
      if (asked) questions.push(asked);
      return false;
    },
    { interval: 250, what: "the camera to open" },
  );
  return questions;
}

export async function mergeAndFind(app, layout) {
  await app.execute(
    `const select = document.querySelector(".screen:not([hidden]) select");
     select.value = arguments[0];
     select.dispatchEvent(new Event("change", { bubbles: true }));`,
    layout,
  );
  const savedBanner = `const ok = document.querySelector(".screen:not([hidden]) .banner.ok"); return ok ? [...ok.childNodes].filter((n) => !n.classList?.contains("saved-actions")).map((n) => n.textContent).join("") : "";`;
  const before = await app.execute(savedBanner);
  await click(app, "Merge and save");
  const banner = await waitFor(
    async () => {
      const text = await app.execute(savedBanner);
      return text !== before && text;
    },
    { timeout: 90_000, what: "the saved banner" },
  );
  const [, saved] = /^Saved on this computer\. File: (.+)$/.exec(banner) ?? [];
  assert.ok(saved, banner);
  // The banner names the file as the program's system writes paths.
  const file = path.join(app.home.downloads, saved.split(/[\\/]/).at(-1));
  assert.equal(saved, app.platformPath(file));
  assert.ok(existsSync(file));
  return probe(file);
}

/** Signs in as the demo user and opens the studio. */
export async function openStudio(app) {
  await windowSteps(app).signIn();
  await click(app, "Transform Studio");
}

/** Signs in as the demo user, opens the studio and prepares the source video. */
export async function prepareInStudio(app) {
  await openStudio(app);
  await typeInto(app, 'input[placeholder="TikTok or YouTube link"]', SourceLink);
  await click(app, "Prepare source");
  await seeText(app, "The source video is ready. Record the reaction.");
}

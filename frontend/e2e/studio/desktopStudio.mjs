// Driving Transform Studio in the desktop program through WebDriver, shared by its end-to-end test
// and its benchmark.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";
import { DemoUser, SourceLink, probe, waitFor } from "./support.mjs";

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
export const PreviewRecording = `
  const done = arguments[arguments.length - 1];
  const preview = document.querySelector('.screen:not([hidden]) video[aria-label="Reaction preview"]');
  const read = async () => {
    if (preview.readyState < 1) await new Promise((ok) => preview.addEventListener("loadedmetadata", ok, { once: true }));
    const bytes = new Uint8Array(await (await fetch(preview.src)).arrayBuffer());
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return { base64: btoa(binary), width: preview.videoWidth, height: preview.videoHeight };
  };
  read().then(done, (error) => done({ error: String(error) }));`;

export async function click(app, name) {
  await waitFor(() => app.execute(ClickButton, name), { what: `the button "${name}"` });
}

export async function seeText(app, text, timeout = 30_000) {
  const seen = await waitFor(() => app.execute(ShowsText, text), { timeout, what: `"${text}"` });
  assert.equal(seen, "yes", `waiting for "${text}"`);
}

export async function typeInto(app, selector, text) {
  await app.type(await app.find(selector), text);
}

/** Answers the program's camera and microphone question with Allow, as the user would. */
export async function allowCamera(app) {
  const dialog = await waitFor(async () => (await app.x("xdotool", "search", "--name", "^Camera and microphone$")).split("\n")[0], {
    what: "the camera permission dialog",
  });
  await app.x("xdotool", "windowfocus", "--sync", dialog);
  await app.x("xdotool", "key", "--clearmodifiers", "alt+a");
}

export async function mergeAndFind(app, layout) {
  await app.execute(
    `const select = document.querySelector(".screen:not([hidden]) select");
     select.value = arguments[0];
     select.dispatchEvent(new Event("change", { bubbles: true }));`,
    layout,
  );
  const savedBanner = `const ok = document.querySelector(".screen:not([hidden]) .banner.ok"); return ok ? ok.textContent : "";`;
  const before = await app.execute(savedBanner);
  await click(app, "Merge and save");
  const banner = await waitFor(async () => {
    const text = await app.execute(savedBanner);
    return text !== before && text;
  }, { timeout: 90_000, what: "the saved banner" });
  const [, saved] = /^Saved on this computer\. File: (.+)$/.exec(banner) ?? [];
  assert.ok(saved, banner);
  assert.equal(path.dirname(saved), app.home.downloads);
  assert.ok(existsSync(saved));
  return probe(saved);
}

/** Signs in as the demo user, opens the studio and prepares the source video. */
export async function prepareInStudio(app) {
  await typeInto(app, 'input[autocomplete="username"]', DemoUser.identifier);
  await typeInto(app, 'input[type="password"]', DemoUser.password);
  await click(app, "Enter the desk");
  await click(app, "Transform Studio");
  await typeInto(app, 'input[placeholder="TikTok or YouTube link"]', SourceLink);
  await click(app, "Prepare source");
  await seeText(app, "The source video is ready. Record the reaction.");
}

// The real window led by the keyboard alone: key presses from the X server (xdotool), as a user's
// keyboard gives them. Focus starts in the first field of sign-in, moves to the code field once a
// WhatsApp code is sent, rests on the shown screen's heading after sign-in and after Ctrl+1 … 6,
// and Enter starts a search from Country and a download from the link field. The stand-in service
// runs on the build's port.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { waitFor } from "../harness/desktop.mjs";
import { DemoUser, windowSteps } from "../steps.mjs";
import { control } from "../screens/support.mjs";
import { app, service, useFastWindow } from "./fastWindow.mjs";

useFastWindow();

/** Real key presses into the program's window, e.g. "Tab", "ctrl+2", "shift+Tab". */
async function press(...keys) {
  await app.x("xdotool", "windowfocus", "--sync", await app.windowId());
  await app.x("xdotool", "key", "--clearmodifiers", ...keys);
}

async function typeKeys(text) {
  await app.x("xdotool", "windowfocus", "--sync", await app.windowId());
  await app.x("xdotool", "type", "--clearmodifiers", "--delay", "5", text);
}

/** What has the focus: a heading's text, a field's name, a button's text. */
const focused = () =>
  app.execute(
    `const element = document.activeElement;
     if (!element || element === document.body) return "the page";
     if (/^H[1-6]$/.test(element.tagName)) return "heading " + element.textContent;
     if (element.matches("input, select, textarea")) return "field " + (element.getAttribute("aria-label") ?? element.name);
     return element.tagName.toLowerCase() + " " + element.textContent.trim();`,
  );

/** Waits until the focus is on `what` (see `focused`). */
const focusReaches = (what) =>
  app
    .waitFor(
      `const element = document.activeElement;
       const label = element?.getAttribute("aria-label");
       const text = element?.textContent.trim();
       return ${JSON.stringify(what)} === (/^H[1-6]$/.test(element?.tagName) ? "heading " + text
         : element?.matches("input, select, textarea") ? "field " + label : (element?.tagName.toLowerCase() + " " + text));`,
      { what: `the focus on ${what}` },
    )
    .catch(async (error) => assert.fail(`${error.message}; the focus is on ${await focused()}`));

/**
 * Presses Tab until the focus is on `what`, at most `limit` times; returns how many it took. The
 * page takes a key after xdotool has sent it, so each press waits for the focus to leave where it was.
 */
async function tabTo(what, limit = 30) {
  for (let count = 1; count <= limit; count += 1) {
    const before = await focused();
    await press("Tab");
    const now = await waitFor(
      async () => {
        const after = await focused();
        return after !== before && after;
      },
      { timeout: 3000, what: `the focus to leave ${before}` },
    );
    if (now === what) return count;
  }
  assert.fail(`${limit} Tabs never reached ${what}; the focus is on ${await focused()}`);
}

const Screens = [
  ["ctrl+1", "TikTok Finder"],
  ["ctrl+2", "TikTok Downloader"],
  ["ctrl+3", "YouTube Finder"],
  ["ctrl+4", "YouTube Downloader"],
  ["ctrl+5", "Transform Studio"],
  ["ctrl+6", "Account"],
];

describe("the window by keyboard alone", () => {
  it("starts in the first field of sign-in and moves to the code field once a WhatsApp code is sent", async () => {
    await app.waitFor(`return !!document.querySelector("form input")`, { what: "the sign-in form" });
    await focusReaches("field Email or username");
    await press("shift+Tab");
    await focusReaches("button WhatsApp");
    await press("space");
    await tabTo("field WhatsApp number");
    await typeKeys("3001234567");
    await press("Return");
    await focusReaches("field Code");
    // Back to the password, and on to its first field.
    await tabTo("button Password", 20);
    await press("space");
    await tabTo("field Email or username");
  });

  it("signs in and lands on the shown screen's heading", async () => {
    await typeKeys(DemoUser.identifier);
    await tabTo("field Password", 1);
    await typeKeys(DemoUser.password);
    await press("Return");
    await windowSteps(app).awaitFrame();
    await focusReaches("heading TikTok Finder");
  });

  it("moves the focus to each screen's heading on Ctrl+1 … Ctrl+6", async () => {
    for (const [keys, heading] of [...Screens.slice(1), Screens[0]]) {
      await press(keys);
      await focusReaches(`heading ${heading}`);
    }
  });

  it("leads from the heading into the screen, past the side bar", async () => {
    // The first Tab after the heading is the screen's own first field, not the side bar's buttons.
    assert.equal(await tabTo("field Who are you looking for?", 1), 1);
  });

  it("starts a search with Enter in Country", async () => {
    await typeKeys("cooking");
    await tabTo("field Country", 3);
    await typeKeys("PK");
    await control(service.origin, "DELETE", "/__test/requests");
    await press("Return");
    const search = await waitFor(
      async () => {
        const { requests } = await control(service.origin, "GET", "/__test/requests?path=/api/v1/discovery/search");
        return requests[0];
      },
      { what: "the search request" },
    );
    assert.deepEqual(JSON.parse(search.body), { query: "cooking", sort: "fit", filters: { country: ["PK"] } });
    await app.waitFor(`return document.querySelector(".screen:not([hidden]) section").getAttribute("aria-busy") === "false"`, {
      timeout: 60_000,
      what: "the search to end",
    });
  });

  it("starts a download with Enter in the link field", async () => {
    await press("ctrl+2");
    await focusReaches("heading TikTok Downloader");
    await tabTo("field TikTok link", 1);
    await typeKeys("https://www.tiktok.com/@demo/video/7302");
    await press("Return");
    const saved = await app.waitFor(
      `const banner = document.querySelector(".screen:not([hidden]) .banner.ok");
       return banner && [...banner.childNodes].filter((n) => !n.classList?.contains("saved-actions")).map((n) => n.textContent).join("");`,
      { timeout: 90_000, what: "the saved banner" },
    );
    assert.match(saved, /^Saved .*\.mp4$/);
  });
});

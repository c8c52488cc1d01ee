// The whole front end in Chromium against the stand-in service: axe-core on every screen and state
// in the light and the dark palette, the dark palette itself, fields drawn alike, and a
// keyboard-only walk with a visible focus ring.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { buildDir } from "../harness/desktop.mjs";
import { launchChromium } from "../foundation/chromium.mjs";
import { DemoUser } from "../steps.mjs";
import { auditEveryState, axeViolations, signIn, startAuditService } from "./axeAudit.mjs";

let service;

before(async () => {
  service = await startAuditService(path.join(buildDir, "frontend-dist"));
});

after(() => service?.stop());

async function withChromium(options, use) {
  const chromium = await launchChromium({ width: 1180, height: 780 }, options);
  try {
    return await use(chromium.page);
  } finally {
    await chromium.close();
  }
}

/** Relative luminance of a CSS rgb() colour. */
function luminance(color) {
  const [r, g, b] = color
    .match(/\d+(\.\d+)?/g)
    .slice(0, 3)
    .map((c) => {
      const v = Number(c) / 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

const blocking = (violations) => violations.filter((v) => v.impact === "critical" || v.impact === "serious");

describe("the front end's look and accessibility in Chromium", () => {
  for (const colorScheme of ["light", "dark"]) {
    it(`has no critical or serious axe violation in any state (${colorScheme})`, () =>
      withChromium({ colorScheme }, async (page) => {
        const found = [];
        await auditEveryState(page, service.origin, (state, violations) => {
          for (const v of blocking(violations)) found.push(`${state}: ${v.id} (${v.targets.join(", ")})`);
          for (const v of violations.filter((v) => v.id === "color-contrast")) found.push(`${state}: contrast ${v.targets}`);
        });
        assert.deepEqual(found, []);
      }));
  }

  it("follows a dark preference with a dark page and dark fields", () =>
    withChromium({ colorScheme: "dark" }, async (page) => {
      await page.goto(service.origin);
      await signIn(page);
      const colors = await page.evaluate(() => {
        const main = getComputedStyle(document.querySelector(".main")).backgroundColor;
        const panel = getComputedStyle(document.querySelector(".screen:not([hidden]) .panel")).backgroundColor;
        return { main, panel, scheme: getComputedStyle(document.documentElement).colorScheme };
      });
      assert.ok(luminance(colors.main) < 0.05, `page background ${colors.main}`);
      assert.ok(luminance(colors.panel) < 0.05, `panel background ${colors.panel}`);
      assert.equal(colors.scheme, "dark");
    }));

  it("keeps the light palette when nothing prefers dark", () =>
    withChromium({ colorScheme: "light" }, async (page) => {
      await page.goto(service.origin);
      await signIn(page);
      const main = await page.evaluate(() => getComputedStyle(document.querySelector(".main")).backgroundColor);
      assert.equal(main, "rgb(244, 245, 247)");
    }));

  it("draws select boxes like the other fields", () =>
    withChromium({}, async (page) => {
      await page.goto(service.origin);
      await signIn(page);
      await page.getByRole("button", { name: /TikTok Downloader/ }).click();
      const [select, input] = await page.evaluate(() =>
        ["select", "input"].map((tag) => {
          const style = getComputedStyle(document.querySelector(`.screen:not([hidden]) ${tag}`));
          return {
            appearance: style.appearance,
            background: style.backgroundColor,
            border: style.borderTopColor,
            radius: style.borderTopLeftRadius,
            arrow: style.backgroundImage.startsWith("url(") ? "drawn" : "none",
          };
        }),
      );
      assert.deepEqual(select, { ...input, appearance: "none", arrow: "drawn" });
    }));

  it("can be walked by keyboard alone, with a visible focus ring on every stop", () =>
    withChromium({}, async (page) => {
      const ringless = [];
      const noteFocus = async () => {
        const focus = await page.evaluate(() => {
          const element = document.activeElement;
          // The page itself is where focus rests between stops (the browser's own start).
          if (!element || element === document.body) return { ring: true };
          const style = getComputedStyle(element);
          const ring = (style.outlineStyle !== "none" && parseFloat(style.outlineWidth) > 0) || style.boxShadow !== "none";
          return { ring, what: `${element.tagName} ${element.textContent?.trim().slice(0, 30) ?? ""}` };
        });
        if (!focus.ring) ringless.push(focus.what);
      };
      const tabTo = async (matches, arg) => {
        for (let i = 0; i < 60; i += 1) {
          await page.keyboard.press("Tab");
          await noteFocus();
          if (await page.evaluate(matches, arg)) return;
        }
        throw new Error(`no focus stop matched ${matches} ${arg ?? ""}`);
      };
      const inLabel = (text) => document.activeElement?.closest("label")?.textContent?.trim().startsWith(text);
      const onButton = (text) => document.activeElement?.tagName === "BUTTON" && document.activeElement.textContent === text;
      const shown = page.locator(".screen:not([hidden])");

      await page.goto(service.origin);
      await tabTo(inLabel, "Email or username");
      await page.keyboard.type(DemoUser.identifier);
      await tabTo(() => document.activeElement?.type === "password");
      await page.keyboard.type(DemoUser.password);
      await page.keyboard.press("Enter");
      await page.getByRole("button", { name: /TikTok Finder/ }).waitFor();

      // Ctrl+1 … Ctrl+6 pick the screens; each screen's main action runs from the keyboard.
      await page.keyboard.press("Control+1");
      await tabTo(inLabel, "Who are you looking for?");
      await page.keyboard.type("cooking");
      await page.keyboard.press("Enter");
      await shown.locator("article.card").first().waitFor({ timeout: 60_000 });

      await page.keyboard.press("Control+2");
      await tabTo(inLabel, "TikTok link");
      await page.keyboard.type("https://www.tiktok.com/@demo/video/7301");
      await page.keyboard.press("Enter");
      await shown.locator(".banner.ok").waitFor({ timeout: 90_000 });

      await page.keyboard.press("Control+3");
      await tabTo(inLabel, "Topic or channel");
      await page.keyboard.type("cooking");
      await tabTo(onButton, "Search YouTube");
      await page.keyboard.press("Enter");
      await shown.locator("article.card").first().waitFor({ timeout: 60_000 });

      await page.keyboard.press("Control+4");
      await tabTo(inLabel, "YouTube link");
      await page.keyboard.type("https://www.youtube.com/watch?v=keyboard");
      await tabTo(inLabel, "I accept the legal notice");
      await page.keyboard.press("Space");
      await tabTo(onButton, "Download");
      await page.keyboard.press("Enter");
      await shown.locator(".banner.ok").waitFor({ timeout: 90_000 });

      await page.keyboard.press("Control+5");
      await tabTo(inLabel, "Source video");
      await page.keyboard.type("https://youtu.be/keyboard");
      await tabTo(onButton, "Prepare source");
      await page.keyboard.press("Enter");
      await shown.getByText("The source video is ready. Record the reaction.").waitFor({ timeout: 90_000 });

      await page.keyboard.press("Control+6");
      await shown.getByText("Buy credits in Play").waitFor();
      await tabTo(onButton, "Sign out");
      await page.keyboard.press("Enter");
      await page.getByLabel("Email or username").waitFor();
      assert.deepEqual(ringless, []);
      assert.deepEqual(blocking(await axeViolations(page)), []);
    }));
});

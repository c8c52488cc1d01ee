// What a user does on every screen, written once for the suites of the real window and of Chromium:
// signing in as the demo user, opening a screen by its side-bar label, typing into a field named by
// its label (or, in the window, pasting into it) and pressing a button named by its text. The two
// drivers differ (the harness's WebDriver session runs scripts in the page, Playwright finds
// elements by role and label), so windowSteps and pageSteps give both the same few steps, and
// signIn is composed from them once.
//
//   const steps = windowSteps(app);            // or pageSteps(page)
//   await steps.signIn();
//   await steps.openScreen("TikTok Downloader");
//   await steps.fill("TikTok link", link);
//   await steps.press("Download");

export const DemoUser = { identifier: "demo", password: "demo-password" };

// Every screen exists at once, hidden when not chosen, so fields and buttons are looked for on the
// shown one (or on the sign-in card before there is one).
const ShownRoot = `document.querySelector(".screen:not([hidden])") || document`;
const FrameShown = `return document.querySelectorAll(".nav-btn").length === 6`;

/** In the window: the input or select inside the label whose text starts with `label`. */
export function shownField(app, label) {
  return app.execute(
    `const root = ${ShownRoot};
     const label = [...root.querySelectorAll("label")].find((l) => l.textContent.trim().startsWith(arguments[0]));
     return label ? label.querySelector("input, select") : null;`,
    label,
  );
}

/** In the window: the first button whose text starts with `text`. */
export function shownButton(app, text) {
  return app.execute(
    `const root = ${ShownRoot};
     return [...root.querySelectorAll("button")].find((b) => b.textContent.trim().startsWith(arguments[0])) || null;`,
    text,
  );
}

/**
 * Pastes `text` into a field as the clipboard does: one cancellable paste event carrying plain text.
 * It runs in the page, so it uses nothing from this module: Playwright passes it to `evaluate`, and
 * WebDriver runs its source.
 */
export function pasteText(input, text) {
  const data = new DataTransfer();
  data.setData("text/plain", text);
  input.focus();
  input.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
}

/** Signs in as the demo user through the password form and waits for the frame. */
async function signIn(steps) {
  await steps.awaitSignIn();
  await steps.fill("Email or username", DemoUser.identifier);
  await steps.fill("Password", DemoUser.password);
  await steps.press("Enter the desk");
  await steps.awaitFrame();
}

/** The steps in the real window, through the harness's WebDriver session `app`. */
export function windowSteps(app) {
  const steps = {
    awaitSignIn: () => app.waitFor(`return !!document.querySelector("form input")`, { what: "the sign-in form" }),
    awaitFrame: () => app.waitFor(FrameShown, { what: "the frame" }),
    fill: async (label, text) => app.type(await shownField(app, label), text),
    /** Empties the field (as selecting all of it would), then pastes `text` into it. */
    paste: async (label, text) => {
      const input = await shownField(app, label);
      await app.execute(
        `const input = arguments[0];
         Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "");
         input.dispatchEvent(new Event("input", { bubbles: true }));`,
        input,
      );
      await app.execute(`(${pasteText})(arguments[0], arguments[1]);`, input, text);
    },
    press: async (text) => app.click(await shownButton(app, text)),
    /** Clicks the side bar's button for `label` and waits for the screen's heading. */
    openScreen: async (label) => {
      const nav = await app.execute(
        `return [...document.querySelectorAll(".nav-btn")].find((b) => b.textContent.startsWith(arguments[0]));`,
        label,
      );
      await app.click(nav);
      await app.waitFor(`return document.querySelector("h1").textContent === ${JSON.stringify(label)}`, { what: label });
    },
    signIn: () => signIn(steps),
  };
  return steps;
}

/** The steps in Chromium, on the Playwright page `page`. */
export function pageSteps(page) {
  const steps = {
    awaitSignIn: () => page.getByLabel("Email or username").waitFor(),
    awaitFrame: () => page.getByRole("button", { name: /TikTok Finder/ }).waitFor(),
    fill: (label, text) => page.getByLabel(label).fill(text),
    press: (name) => page.getByRole("button", { name }).click(),
    openScreen: async (label) => {
      await page.locator(".nav-btn", { hasText: label }).click();
      await page.locator(".top h1", { hasText: label }).waitFor();
    },
    signIn: () => signIn(steps),
  };
  return steps;
}

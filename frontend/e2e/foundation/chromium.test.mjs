// End to end in a real browser: the built front end served by the stand-in service.
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { buildDir, startDevservice } from "../harness/desktop.mjs";
import { DemoUser, pageSteps } from "../steps.mjs";
import { launchChromium } from "./chromium.mjs";

const screenshotDir = process.env.QUARN_SCREENSHOT_DIR || join(buildDir, "e2e-screenshots", "foundation");

const Sizes = [
  { width: 1180, height: 780 },
  { width: 800, height: 700 },
  { width: 400, height: 800 },
];
const NewPassword = "fresh-password-9";

let service;
let browser;
let page;
const pageErrors = [];

before(async () => {
  await mkdir(screenshotDir, { recursive: true });
  service = await startDevservice({ port: 0, frontend: join(buildDir, "frontend-dist") });
  browser = await launchChromium();
  page = browser.page;
  page.setDefaultTimeout(15000);
  page.on("pageerror", (error) => pageErrors.push(String(error)));
});

after(async () => {
  await browser?.close();
  await service?.stop();
});

const signOutButton = () => page.getByRole("button", { name: "Sign out" });
// The figure as drawn; the exact figure beside it is for screen readers only.
const sideBalance = () => page.locator(".side-foot strong > :not(.visually-hidden)");

async function openSignIn() {
  await page.goto(service.url("/"));
  await page.getByRole("heading", { name: "Sign in" }).waitFor();
}

async function submitPassword(identifier, password) {
  await page.getByLabel("Email or username").fill(identifier);
  await page.getByLabel("Password", { exact: true }).fill(password);
  await page.getByRole("button", { name: "Enter the desk" }).click();
}

async function signOut() {
  await signOutButton().click();
  await page.getByRole("heading", { name: "Sign in" }).waitFor();
}

const showScreen = (label) => pageSteps(page).openScreen(label);

/** Screenshots at every window size, checking that nothing spills out sideways. */
async function captureSizes(name) {
  for (const size of Sizes) {
    await page.setViewportSize(size);
    const fit = await page.evaluate(() => ({
      scrollWidth: document.documentElement.scrollWidth,
      innerWidth: window.innerWidth,
    }));
    assert.ok(fit.scrollWidth <= fit.innerWidth, `${name} at ${size.width}px is ${fit.scrollWidth}px wide`);
    await page.screenshot({ path: `${screenshotDir}/${name}-${size.width}x${size.height}.png`, fullPage: true });
  }
  await page.setViewportSize(Sizes[0]);
}

/** The stand-in service's test controls, under /__test/. */
async function control(route) {
  return (await fetch(service.url(`/__test/${route}`))).json();
}

async function passwordRequests() {
  return (await control("requests?path=/api/auth/password")).requests;
}

async function serviceJson(path) {
  return page.evaluate(async (p) => (await fetch(p, { credentials: "include" })).json(), path);
}

describe("the desk in a browser", () => {
  it("shows the sign-in screen at every size", async () => {
    await openSignIn();
    await captureSizes("signin");
  });

  it("refuses a wrong password with the service's sentence", async () => {
    await openSignIn();
    await submitPassword(DemoUser.identifier, "not-the-password");
    const banner = page.locator(".banner.error");
    await banner.waitFor();
    assert.match(await banner.innerText(), /\.$/);
    assert.equal(await page.getByLabel("Email or username").inputValue(), DemoUser.identifier);
  });

  it("signs in with a password and shows the frame, the balance, history and purchases", async () => {
    await openSignIn();
    await submitPassword(DemoUser.identifier, DemoUser.password);
    await signOutButton().waitFor();
    assert.equal(await page.locator(".top h1").innerText(), "TikTok Finder");
    assert.equal(await page.locator(".nav-btn").count(), 6);
    assert.equal(await page.locator(".main > .screen:not([hidden])").count(), 1);

    const credits = await serviceJson("/api/credits");
    const purchases = (await serviceJson("/api/billing/purchases")).purchases ?? [];
    const balanceText = (await sideBalance().innerText()).trim();
    assert.notEqual(balanceText, "—");
    await captureSizes("frame");

    await showScreen("Account");
    assert.equal((await page.locator(".card h3").nth(1).innerText()).trim(), balanceText);
    const historyRows = page
      .locator(".panel", { has: page.getByRole("heading", { name: "Credit history" }) })
      .locator(".history-row");
    const purchaseRows = page
      .locator(".panel", { has: page.getByRole("heading", { name: "Purchases" }) })
      .locator(".history-row");
    assert.equal(await historyRows.count(), credits.history.length);
    assert.equal(await purchaseRows.count(), purchases.length);
    if (purchases.length === 0) await page.getByText("No purchases on this account yet.").waitFor();
    await captureSizes("account");
  });

  it("keeps a short new password from being sent, then changes the password", async () => {
    await showScreen("Account");
    const before = (await passwordRequests()).length;
    await page.getByLabel("Current password").fill(DemoUser.password);
    await page.getByLabel("New password").fill("short12");
    await page.getByRole("button", { name: "Update password" }).click();
    assert.equal(await page.getByLabel("New password").evaluate((field) => field.validity.valid), false);
    assert.equal((await passwordRequests()).length, before);

    await page.getByLabel("New password").fill(NewPassword);
    await page.getByRole("button", { name: "Update password" }).click();
    await page.locator(".banner.ok", { hasText: "Password updated." }).waitFor();
    assert.equal(await page.getByLabel("Current password").inputValue(), "");

    await signOut();
    await submitPassword(DemoUser.identifier, DemoUser.password);
    await page.locator(".banner.error").waitFor();
    await submitPassword(DemoUser.identifier, NewPassword);
    await signOutButton().waitFor();
    assert.equal(await page.locator(".top h1").innerText(), "TikTok Finder");
  });

  it("signs out to a fresh sign-in screen", async () => {
    await showScreen("YouTube Downloader");
    await signOut();
    assert.equal(await page.getByLabel("Email or username").inputValue(), "");
    assert.equal((await serviceJson("/api/auth/me")).user ?? null, null);
  });

  it("signs in with a WhatsApp code", async () => {
    await openSignIn();
    await page.getByRole("tab", { name: "WhatsApp" }).click();
    await page.getByLabel("Country code").selectOption("PK");
    await page.getByRole("textbox", { name: "WhatsApp number" }).fill("3001234567");
    await page.getByRole("button", { name: "Send WhatsApp code" }).click();
    await page.getByText("Waiting for the code. Enter the digits from WhatsApp.").waitFor();
    await captureSizes("whatsapp-code");

    const sent = await control("whatsapp");
    assert.equal(sent.countryCode, "92");
    assert.equal(sent.nationalNumber, "3001234567");
    await page.locator("#login-wa-code").fill(sent.code);
    await page.getByRole("button", { name: "Enter the desk" }).click();
    await signOutButton().waitFor();
    assert.equal(await page.locator(".top h1").innerText(), "TikTok Finder");
    await signOut();
  });

  it("ran without page errors", () => {
    assert.deepEqual(pageErrors, []);
  });
});

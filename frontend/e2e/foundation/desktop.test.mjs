// End to end in the desktop program: password sign-in and sign-out through the command bridge,
// against the stand-in service on the build's fixed port.
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { buildDir, startDesktop, startDevservice } from "../harness/desktop.mjs";
import { DemoUser } from "../steps.mjs";

const screenshotDir = process.env.QUARN_SCREENSHOT_DIR || join(buildDir, "e2e-screenshots", "foundation");

let service;
let app;

before(async () => {
  await mkdir(screenshotDir, { recursive: true });
  service = await startDevservice();
  app = await startDesktop();
});

after(async () => {
  await app?.quit();
  await service?.stop();
});

const visible = (selector) => `return !!document.querySelector(${JSON.stringify(selector)})`;

async function signedInUser() {
  const answer = await app.invoke("http_json", { method: "GET", path: "/api/auth/me" });
  assert.equal(answer.ok, true, String(answer.error));
  return answer.value.body.user ?? null;
}

describe("the desk in the desktop program", () => {
  it("signs in with a password through the bridge and shows the frame", async () => {
    await app.waitFor(visible("input[autocomplete=username]"), { what: "the sign-in screen" });
    assert.equal(await app.execute("return typeof window.__ZOLT_QUARN__?.invoke"), "function");
    await app.type(await app.find("input[autocomplete=username]"), DemoUser.identifier);
    await app.type(await app.find("input[autocomplete=current-password]"), DemoUser.password);
    await app.click(await app.find("form button.primary"));

    await app.waitFor(visible(".side-foot strong"), { what: "the frame" });
    assert.equal(await app.text(await app.find(".top h1")), "TikTok Finder");
    assert.notEqual(await app.text(await app.find(".side-foot strong")), "—");
    assert.equal((await signedInUser())?.username, DemoUser.identifier);
    await app.screenshot(join(screenshotDir, "desktop-frame.png"));
  });

  it("signs out and drops the backend session", async () => {
    await app.click(await app.find(".side .ghost"));
    await app.waitFor(visible("input[autocomplete=username]"), { what: "the sign-in screen" });
    assert.equal(await signedInUser(), null);
    await app.screenshot(join(screenshotDir, "desktop-signed-out.png"));
  });
});

// The real window as a screen reader reads it, over AT-SPI on the session's private accessibility
// bus: the application's name, what is announced as sign-in fails, as a download ends and as a
// creator search finishes (each outcome and each error once, errors assertively), which navigation
// button is the current screen, and field names that are their labels alone. The stand-in service runs on the build's port.
import assert from "node:assert/strict";
import { after, describe, it } from "node:test";
import { objects, startAccessibility } from "../harness/accessibility.mjs";
import { sleep, waitFor } from "../harness/desktop.mjs";
import { DemoUser, shownButton, shownField, windowSteps } from "../steps.mjs";
import { control } from "../screens/support.mjs";
import { app, service, useFastWindow } from "./fastWindow.mjs";

let a11y;

useFastWindow({ beforeProgram: async (env) => (a11y = await startAccessibility(env)) });
after(() => a11y?.stop());

// The embedded-object character stands for a child (a button) inside an object's text.
const spoken = (text) => text.replace(/\uFFFC/g, "").trim();

/**
 * What a screen reader says of `events` unasked: each object added inside a live region (its text,
 * else its name, as for a button), or text inserted into one, with the region's politeness.
 * Nothing added in silence counts, nor an object with neither text nor name, nor one gone before
 * it could be read.
 */
function announcements(events) {
  return events.flatMap((event) => {
    const [live, text] =
      event.type === "object:children-changed:add"
        ? [event.child?.attributes?.["container-live"], event.child?.text || event.child?.name || ""]
        : event.type === "object:text-changed:insert"
          ? [event.source.attributes["container-live"], event.text]
          : [undefined, ""];
    return live && live !== "off" && spoken(text) ? [{ live, text: spoken(text) }] : [];
  });
}

/**
 * The announcements made while `action` runs and until `ended` holds in the page, then a second
 * more: an announcement said twice comes within it.
 */
async function announcedDuring(action, ended) {
  await a11y.events();
  await action();
  await app.waitFor(ended, { timeout: 90_000, what: ended });
  await sleep(1000);
  return announcements(await a11y.events());
}

/** The program's application on the bus: the one holding the web page. */
async function application() {
  const apps = await a11y.tree();
  return apps.find((app) => [...objects(app)].some((node) => node.role === "document web"));
}

async function allObjects() {
  return [...objects(await application())];
}

async function replaceText(label, text) {
  const field = await shownField(app, label);
  await app.command("POST", app.path(`/element/${Object.values(field)[0]}/clear`), {});
  await app.type(field, text);
}

const openScreen = (name) => windowSteps(app).openScreen(name);

describe("the window through a screen reader", () => {
  it("names the application ZOLT Quarn", async () => {
    await app.waitFor(`return !!document.querySelector("form input")`, { what: "the sign-in form" });
    const found = await waitFor(application, { what: "the application on the accessibility bus" });
    assert.equal(found.name, "ZOLT Quarn");
    assert.deepEqual(
      found.children.map((window) => [window.role, window.name]),
      [["frame", "ZOLT Quarn"]],
    );
  });

  it("reads the logo beside the product name as nothing", async () => {
    const logo = (await allObjects()).filter((node) => node.attributes.tag === "svg" || node.name === "ZOLT");
    assert.deepEqual(logo, []);
  });

  it("says a failed sign-in once, assertively, then signs in", async () => {
    await replaceText("Email or username", DemoUser.identifier);
    await replaceText("Password", "not-the-password");
    const said = await announcedDuring(
      async () => app.click(await shownButton(app, "Enter the desk")),
      `return !!document.querySelector("[role=alert]")`,
    );
    assert.deepEqual(said, [{ live: "assertive", text: "That email or username and password do not match." }]);

    await replaceText("Password", DemoUser.password);
    await windowSteps(app).press("Enter the desk");
    await windowSteps(app).awaitFrame();
  });

  it("marks the shown screen's navigation button as the current page", async () => {
    const current = async () =>
      (await allObjects())
        .filter((node) => node.role === "push button" && node.attributes.current)
        .map((node) => [node.name, node.attributes.current]);
    assert.deepEqual(await current(), [["TikTok Finder Rank creators", "page"]]);
    await openScreen("TikTok Downloader");
    assert.deepEqual(await waitFor(async () => (await current())[0]?.[0] !== "TikTok Finder Rank creators" && current()), [
      ["TikTok Downloader Save the MP4", "page"],
    ]);
  });

  it("names each field by its label alone, whatever it holds", async () => {
    const cases = [
      ["TikTok Finder", "Who are you looking for?", "cooking creators"],
      ["TikTok Finder", "Country", "PK"],
      ["TikTok Finder", "Min followers", "1000"],
      ["YouTube Finder", "Topic or channel", "home cooks"],
      ["TikTok Downloader", "TikTok link", "https://www.tiktok.com/@demo/video/8801"],
    ];
    for (const [screen, label, text] of cases) {
      await openScreen(screen);
      await replaceText(label, text);
      const fields = (await allObjects()).filter((node) => "text" in node && node.text === text);
      assert.deepEqual(
        fields.map((node) => [node.name, node.description.includes(text)]),
        [[label, false]],
        `${screen}: ${label}`,
      );
    }
    // No field anywhere is named with its placeholder either.
    const named = (await allObjects()).filter((node) => node.attributes["placeholder-text"]);
    assert.deepEqual(
      named.filter((node) => node.name.includes(node.attributes["placeholder-text"])),
      [],
    );
  });

  it("says a download's stages politely as they come, and how it ended once: a saved file politely, a failure assertively", async () => {
    await openScreen("TikTok Downloader");
    const ended = (kind) => `return !!document.querySelector(".screen:not([hidden]) .banner.${kind}")`;
    const polite = (text) => ({ live: "polite", text });
    // Status answers in turn, each shown for a poll, before the service's own take over; a ready
    // job without a file's path is polled again. The seconds tick all along, unheard.
    const job = (status, progress) => ({
      path: "/api/download/speed/*",
      method: "GET",
      status: 200,
      body: { job: { status, progress } },
    });
    const cases = [
      [
        "https://www.tiktok.com/@demo/video/8802",
        [job("resolving", 10), job("downloading", 30), job("downloading", 60), job("processing", 90), job("ready", 100)],
        "ok",
        (banner) => [
          polite("Waiting in the queue."),
          polite("Opening the link."),
          polite("Downloading the video."),
          polite("Preparing the file."),
          polite("Saving the file."),
          polite(banner),
        ],
      ],
      [
        "https://www.tiktok.com/@demo/video/unavailable-1",
        [job("resolving", 10)],
        "error",
        (banner) => [polite("Waiting in the queue."), polite("Opening the link."), { live: "assertive", text: banner }],
      ],
    ];
    for (const [link, answers, kind, expected] of cases) {
      await replaceText("TikTok link", link);
      for (const answer of answers) await control(service.origin, "POST", "/__test/faults", answer);
      const said = await announcedDuring(async () => app.click(await shownButton(app, "Download")), ended(kind));
      const banner = await app.execute(
        `const banner = document.querySelector(".screen:not([hidden]) .banner.${kind}");
         return [...banner.childNodes].filter((n) => !n.classList?.contains("saved-actions")).map((n) => n.textContent).join("");`,
      );
      assert.deepEqual(said, expected(banner), link);
    }
  });

  it("says a creator search's stages politely as they come, and how it finished once, in the words on screen", async () => {
    await openScreen("TikTok Finder");
    const polite = (text) => ({ live: "polite", text });
    const ended = `return !!document.querySelector(".screen:not([hidden]) section[aria-busy=false]")`;
    // The service starts the search after a while, so that the line's first stage is there to be
    // heard; its reports then come in turn, each for a poll. The count in a stage's sentence
    // changes at every report, unheard.
    const slowStart = { path: "/api/v1/discovery/search", method: "POST", delayMs: 1500 };
    const creator = (id) => ({ id, username: id, displayName: `Creator ${id}`, followerCount: 1200, fitScore: 60 });
    const report = (stage, rows) => ({
      path: "/api/v1/discovery/runs/*",
      method: "GET",
      status: 200,
      body: { ok: true, searchRunId: "run_heard", pending: stage !== "complete", stage, partialItems: rows, items: rows },
    });
    const cases = [
      [[report("complete", [])], [], "No creators matched"],
      [
        [
          report("verifying_profiles", [creator("a1")]),
          report("ranking", [creator("a1"), creator("a2")]),
          report("ranking", [creator("a1"), creator("a2"), creator("a3")]),
          report("complete", [creator("a1"), creator("a2"), creator("a3")]),
        ],
        [polite("Checking each profile. 1 so far."), polite("Ranking the matches. 2 so far.")],
        "3 shown",
      ],
    ];
    for (const [reports, stages, outcome] of cases) {
      await replaceText("Who are you looking for?", "cooking");
      for (const answer of [slowStart, ...reports]) await control(service.origin, "POST", "/__test/faults", answer);
      const said = await announcedDuring(async () => app.click(await shownButton(app, "Search TikTok")), ended);
      assert.deepEqual(
        said,
        [polite("Looking through creators."), polite("Waiting in the queue."), ...stages, polite(outcome)],
        outcome,
      );
      const shown = await app.execute(
        `return document.querySelector(".screen:not([hidden])").querySelector(".result-tools .pill, .results .panel h3").textContent;`,
      );
      assert.equal(shown, outcome, "the words told are those on screen");
    }
  });
});

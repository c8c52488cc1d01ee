// The desktop program as a desktop application, under Xvfb with a private session bus on which
// stand-ins of the file manager, a notification server and the settings portal (which prefers
// dark) record what the program asks of them: the saved file's buttons, a notification for a
// download that ends in the background and its click, the window title while work runs, the
// colour scheme, the context menu, Ctrl+2, Ctrl+R, zoom and Ctrl+Q. The stand-in service runs on
// the port the program was built to talk to.
//
// Against the Windows program (the stand-in engine under Wine), the same cases check the same
// behaviour where the Windows window has it: keys typed into the view, the Win32 window's title,
// the context menu as the program trims WebView2's, the folder Wine's explorer shows, the video
// handed to the default program, and the exit status on Ctrl+Q.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import { readdir } from "node:fs/promises";
import path from "node:path";
import { createInterface } from "node:readline";
import { after, before, describe, it } from "node:test";
import {
  buildDir,
  makeHome,
  registerOpenRecorder,
  sleep,
  startDesktop,
  startDevservice,
  waitFor,
  windowsRun,
} from "../harness/desktop.mjs";
import { control } from "../screens/support.mjs";
import { shownButton, shownField, windowSteps } from "../steps.mjs";

let service;
let app;
let home;
let fakes;
let recorder;
let windowId;
const busLines = [];

/** The stand-in desktop services, on the session's bus before the program starts. */
async function startFakes(env) {
  fakes = spawn(path.join(buildDir, "bin", "shell_fake_desktop_services"), ["--color-scheme", "1"], {
    env,
    stdio: ["pipe", "pipe", "inherit"],
  });
  createInterface({ input: fakes.stdout }).on("line", (line) => busLines.push(line));
  await waitFor(() => busLines.includes("ready"), { what: "the fake desktop services" });
}

const calls = (method) => busLines.filter((line) => line.startsWith(`${method} `));

const field = (label) => shownField(app, label);
const button = (text) => shownButton(app, text);

const shownScreen = () => app.execute(`return document.querySelector("h1").textContent`);
const title = () => (windowsRun ? app.windowTitle() : app.x("xdotool", "getwindowname", windowId));

/** Real key presses from the X server, as a user's keyboard gives them, into the focused window. */
async function press(keys) {
  if (windowsRun) return app.press(keys);
  await app.x("xdotool", "windowfocus", "--sync", windowId);
  await app.x("xdotool", "key", "--clearmodifiers", keys);
}

// What the Windows window cannot show the same way, and why.
const NO_PORTAL =
  "the Windows window has no settings portal: it leaves the colour scheme to the system (AUTO), which the glue suite checks";
const NO_NOTIFICATION =
  "Wine shows the finished-work notice as a tray balloon that no test can read or click; the title is checked below";

/** Gives the keyboard focus to another window, so the program's window is not the active one. */
async function focusElsewhere() {
  const other = spawn("xmessage", ["-geometry", "200x80+0+0", "another window"], { env: app.env, stdio: "ignore" });
  const id = await waitFor(
    () => app.x("xdotool", "search", "--onlyvisible", "--name", "^xmessage$").then((found) => found.split("\n")[0]),
    { what: "the other window" },
  );
  await app.x("xdotool", "windowfocus", "--sync", id);
  return other;
}

before(async () => {
  service = await startDevservice();
  await control(service.origin, "POST", "/__test/speed", { factor: 10 });
  home = makeHome();
  recorder = registerOpenRecorder(home, ["video/mp4"]);
  app = await startDesktop({ home, beforeProgram: startFakes });
  if (!windowsRun) windowId = await app.windowId();
  await windowSteps(app).signIn();
});

after(async () => {
  await app?.quit();
  fakes?.kill();
  home?.remove();
  await service?.stop();
});

describe("the desktop program as an application", () => {
  it("follows the settings portal's dark preference", { skip: windowsRun && NO_PORTAL }, async () => {
    assert.deepEqual(calls("Read"), ["Read org.freedesktop.appearance color-scheme"]);
    await app.waitFor(`return matchMedia("(prefers-color-scheme: dark)").matches`, { what: "the dark scheme" });
  });

  it("shows the TikTok Downloader on Ctrl+2", async () => {
    await press("ctrl+2");
    await waitFor(async () => (await shownScreen()) === "TikTok Downloader", { what: "the TikTok Downloader" });
  });

  it(
    "notifies once of a download that ends in the background, names it in the title, and brings it back",
    {
      skip: windowsRun && NO_NOTIFICATION,
    },
    async () => {
      await app.type(await field("TikTok link"), "https://www.tiktok.com/@demo/video/7301");
      await app.click(await button("Download"));
      await waitFor(async () => /^Downloading.* — ZOLT Quarn$/.test(await title()), { what: "the title naming the download" });
      const other = await focusElsewhere();
      try {
        await waitFor(() => calls("Notify").length > 0, { timeout: 150_000, interval: 250, what: "the notification" });
        await sleep(500);
        const [notify, ...more] = calls("Notify");
        assert.deepEqual(more, []);
        const saved = path.join(home.downloads, "tiktok-7301.mp4");
        assert.match(notify, /^Notify (\d+) TikTok Downloader \| (.*)$/);
        assert.equal(notify.replace(/^Notify \d+ /, ""), `TikTok Downloader | Saved ${saved}`);
        assert.equal(await title(), "ZOLT Quarn");

        // The user moved on to another screen; clicking the notification shows the download again.
        await app.click(await app.execute(`return document.querySelector(".nav-btn")`));
        assert.equal(await shownScreen(), "TikTok Finder");
        fakes.stdin.write(`click ${notify.split(" ")[1]}\n`);
        await waitFor(async () => (await shownScreen()) === "TikTok Downloader", { what: "the screen of the notification" });
      } finally {
        other.kill();
      }
    },
  );

  if (windowsRun) {
    it("names the download in the window's title while it runs, and saves it", async () => {
      await app.type(await field("TikTok link"), "https://www.tiktok.com/@demo/video/7301");
      await app.click(await button("Download"));
      await waitFor(async () => /^Downloading.* — ZOLT Quarn$/.test(await title()), { what: "the title naming the download" });
      const saved = `return document.querySelector(".screen:not([hidden]) .banner")?.textContent.match(/^Saved .*/)?.[0]`;
      const banner = await app.waitFor(saved, {
        timeout: 150_000,
        interval: 250,
        what: "the saved download",
      });
      assert.ok(banner.startsWith(`Saved ${app.platformPath(path.join(home.downloads, "tiktok-7301.mp4"))}`), banner);
      assert.deepEqual(await readdir(home.downloads), ["tiktok-7301.mp4"]);
      await waitFor(async () => (await title()) === "ZOLT Quarn", { what: "the title without the download" });
    });
  }

  it("shows the saved file in the file manager and opens it, and opens nothing it did not save", async () => {
    const saved = path.join(home.downloads, "tiktok-7301.mp4");
    // Windows: Wine's shell shows the folder holding the file in its explorer, and the default
    // program for videos records the file as a file:// address.
    const opened = () => (windowsRun ? app.opened().filter((entry) => entry.startsWith("file:")) : recorder.opened());
    await app.click(await button("Show in folder"));
    if (windowsRun) {
      await waitFor(() => app.shownFolders().length > 0, { what: "the folder in Wine's explorer" });
      assert.deepEqual(app.shownFolders(), [app.platformPath(home.downloads)]);
    } else {
      await waitFor(() => calls("ShowItems").length > 0, { what: "the file manager call" });
      assert.deepEqual(calls("ShowItems"), [`ShowItems file://${saved}`]);
    }

    await app.click(await button("Open"));
    await waitFor(() => opened().length > 0, { what: "the video player" });
    assert.match(opened()[0], new RegExp(`^(file://)?${saved}$`));

    const planted = path.join(home.downloads, "planted.mp4");
    writeFileSync(planted, "not saved by the program");
    for (const candidate of [planted, `${saved}/../tiktok-7301.mp4`, home.downloads, "/bin/sh"]) {
      assert.deepEqual(await app.invoke("open_saved_file", { path: app.platformPath(candidate) }), {
        ok: false,
        error: "ZOLT Quarn only opens videos it saved since it started.",
        type: "string",
      });
    }
    assert.equal(opened().length, 1);
  });

  it("lists the saved file under Saved files and shows it in its folder from there", async () => {
    const saved = path.join(home.downloads, "tiktok-7301.mp4");
    const before = calls("ShowItems").length;
    await app.click(await app.execute(`return document.querySelector(".saved-files-btn")`));
    const entries = await app.waitFor(
      `return [...document.querySelectorAll(".saved-files .saved-file")].map((li) => li.textContent);`,
      { what: "the saved-files list" },
    );
    assert.equal(entries.length, 1);
    assert.match(entries[0], /^tiktok-7301\.mp4TikTok Downloader · \d{1,2}:\d{2} [AP]MShow in folderOpen$/);
    await app.click(
      await app.execute(
        `return [...document.querySelectorAll(".saved-files button")].find((b) => b.textContent === "Show in folder")`,
      ),
    );
    if (windowsRun) {
      // Wine's explorer shows the folder again in the window it has open: the call must not fail.
      await sleep(1000);
      assert.equal(await app.execute(`return document.querySelector(".saved-files [role=alert]")?.textContent ?? null`), null);
      assert.deepEqual(app.shownFolders(), [app.platformPath(home.downloads)]);
    } else {
      await waitFor(() => calls("ShowItems").length > before, { what: "the file manager call" });
      assert.equal(calls("ShowItems").at(-1), `ShowItems file://${saved}`);
    }
    await app.click(
      await app.execute(`return [...document.querySelectorAll(".saved-files button")].find((b) => b.textContent === "Close")`),
    );
  });

  it("cancels a save that is streaming and leaves nothing of it in Downloads", async () => {
    const before = (await readdir(home.downloads)).sort();
    await control(service.origin, "POST", "/__test/faults", {
      method: "GET",
      path: "/api/archive/result/*",
      drop: "stall-mid-body",
    });
    try {
      await windowSteps(app).openScreen("YouTube Downloader");
      await app.type(await field("YouTube link"), "https://youtu.be/cancel-e2e");
      await app.click(await field("I accept the legal notice"));
      await app.click(await button("Download"));
      await waitFor(async () => (await readdir(home.downloads)).some((name) => name.endsWith(".part")), {
        timeout: 150_000,
        interval: 100,
        what: "the save streaming into Downloads",
      });
      await app.click(await button("Cancel"));
      await app.waitFor(
        `return document.querySelector(".screen:not([hidden]) .results")?.textContent.startsWith("Download cancelled.")`,
        {
          what: "the cancelled download",
        },
      );
      assert.equal(await app.execute(`return document.querySelector(".screen:not([hidden]) .banner")`), null);
      assert.deepEqual((await readdir(home.downloads)).sort(), before);
    } finally {
      await control(service.origin, "DELETE", "/__test/faults");
      await press("ctrl+2");
    }
  });

  it("leaves the page and its state as they were on Ctrl+R and F5", async () => {
    await app.type(await field("TikTok link"), "kept");
    await app.execute(`window.__stillHere = true;`);
    await press("ctrl+r");
    await press("F5");
    await sleep(1000);
    assert.equal(await app.execute(`return window.__stillHere === true`), true);
    assert.equal(
      await app.execute(`return arguments[0].value`, await field("TikTok link")),
      "https://www.tiktok.com/@demo/video/7301kept",
    );
  });

  it("offers only the edit actions in a text field and no menu anywhere else", async () => {
    if (windowsRun) {
      // WebView2's own menu, as the program leaves it: none on the page, the edit items in a field.
      assert.equal(await app.rightClick("h1"), null);
      assert.deepEqual(await app.rightClick(".screen:not([hidden]) input"), ["cut", "copy", "paste", "selectAll"]);
      return;
    }
    const menus = async () => {
      const heights = [];
      const windows = (await app.x("xdotool", "search", "--onlyvisible", "--classname", "").catch(() => "")).split("\n");
      for (const id of windows.filter(Boolean)) {
        const type = await app.x("xprop", "-id", id, "_NET_WM_WINDOW_TYPE").catch(() => "");
        if (!type.includes("_NET_WM_WINDOW_TYPE_POPUP_MENU")) continue;
        heights.push(Number(/HEIGHT=(\d+)/.exec(await app.x("xdotool", "getwindowgeometry", "--shell", id))[1]));
      }
      return heights;
    };
    const rightClick = async (selector) => {
      const [x, y] = await app.execute(
        `const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [Math.round(r.x + 20), Math.round(r.y + r.height / 2)];`,
        selector,
      );
      await app.x("xdotool", "mousemove", "--window", windowId, String(x), String(y), "click", "3");
      await sleep(800);
    };
    await rightClick("h1");
    assert.deepEqual(await menus(), []);
    await rightClick(".screen:not([hidden]) input");
    const [menu, ...more] = await menus();
    assert.deepEqual(more, []);
    // Cut, Copy, Paste and Select All: the full menu (Delete, input methods, Unicode…) is twice as tall.
    assert.ok(menu > 60 && menu < 140, `a menu ${menu} px high`);
    await press("Escape");
  });

  it("zooms the page in browser steps and back", async () => {
    // Zooming in leaves fewer CSS pixels across the same window.
    const width = () => app.execute(`return window.innerWidth`);
    const full = await width();
    const steps = [];
    for (const keys of ["ctrl+equal", "ctrl+equal", "ctrl+minus", "ctrl+0"]) {
      await press(keys);
      await sleep(300);
      steps.push(Math.round((full / (await width())) * 100) / 100);
    }
    assert.deepEqual(steps, [1.1, 1.25, 1.1, 1]);
  });

  it("ends the process on Ctrl+Q", async () => {
    if (windowsRun) {
      await press("ctrl+q");
      assert.equal(await app.exited({ timeout: 10_000 }), 0);
      return;
    }
    const pid = app.programPid();
    await press("ctrl+q");
    await waitFor(
      () => {
        try {
          process.kill(pid, 0);
          return false;
        } catch {
          return true;
        }
      },
      { timeout: 10_000, what: "the program to end" },
    );
  });
});

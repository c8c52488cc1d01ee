// The real zolt-quarn.exe under Wine against the stand-in WebView2 engine on Chromium: the window's
// WebView2 glue end to end (the bridge, the program's origin and its request stream, navigation,
// new windows, zoom keys, the page process dying, closing), with the stand-in's census at the end.
//
// QUARN_WINDOWS_BUILD is the Windows build, QUARN_BUILD_DIR the Linux build holding the stand-in
// service, QUARN_WINE_ENV the Windows tests' Wine settings (JSON).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { userInfo } from 'node:os';
import { join } from 'node:path';

import { cacheValue } from '../harness/build_settings.mjs';
import { startDevservice, waitFor } from '../harness/desktop.mjs';
import { control } from '../screens/support.mjs';
import { APP_ORIGIN, startStandin } from '../harness/webview2/host.mjs';

const windowsBuild = process.env.QUARN_WINDOWS_BUILD;
const REFUSAL = "Only ZOLT Quarn's own page may call its commands.";

let service;
let run;

const invoke = (command, args) =>
  run.page.evaluate(
    ([command, args]) =>
      window.__ZOLT_QUARN__.invoke(command, args).then(
        (value) => ({ ok: true, value }),
        (error) => ({ ok: false, error }),
      ),
    [command, args],
  );
const wineTemp = () => join(JSON.parse(process.env.QUARN_WINE_ENV).WINEPREFIX, 'drive_c', 'users', userInfo().username, 'Temp');
const appAddress = () => run.page.evaluate(() => location.pathname);

before(async () => {
  // The service the Windows program was built to talk to.
  service = await startDevservice({ port: Number(new URL(cacheValue('QUARN_SERVICE_ORIGIN', windowsBuild)).port) });
  run = await startStandin({ windowsBuild, ownDownloads: true });
});

after(async () => {
  await run?.stop();
  await service?.stop();
});

describe('the Windows window on the stand-in engine', () => {
  test('registers its scheme as secure with a host and serves its page from WebResourceRequested', async () => {
    assert.deepEqual(run.hello.schemes, [{ name: 'zolt-quarn', secure: true, authority: true }]);
    assert.equal(run.filter, `${APP_ORIGIN}/*`);
    // No developer tools or browser keys; the page follows the system's colour scheme (AUTO).
    assert.deepEqual(
      { devTools: run.settings.devTools, browserKeys: run.settings.browserKeys, scheme: run.settings.colorScheme },
      { devTools: false, browserKeys: false, scheme: 0 },
    );
    const page = run.log.find((entry) => entry.uri === `${APP_ORIGIN}/`);
    assert.equal(page?.status, 200);
    // The program's policy header reached the page: an inline script does not run.
    const inline = await run.page.evaluate(() => {
      const script = document.createElement('script');
      script.textContent = 'window.__inlineRan = true';
      document.head.append(script);
      return window.__inlineRan === true;
    });
    assert.equal(inline, false);
  });

  test('signs in through the bridge', async () => {
    const page = run.page;
    await page.waitForSelector('input[autocomplete=username]');
    await page.fill('input[autocomplete=username]', 'demo');
    await page.fill('input[autocomplete=current-password]', 'demo-password');
    await page.click('form button.primary');
    await page.waitForSelector('.side-foot strong');
    const me = await invoke('http_json', { method: 'GET', path: '/api/auth/me' });
    assert.equal(me.ok, true, String(me.error));
    assert.equal(me.value.body.user?.username, 'demo');
  });

  test("names the Win32 window after the page's title", async () => {
    const cases = [
      { title: 'Saving 2 files · ZOLT Quarn', shown: 'Saving 2 files · ZOLT Quarn' },
      { title: '', shown: 'ZOLT Quarn' },
    ];
    for (const { title, shown } of cases) {
      const seen = run.windowTitles.length;
      await run.page.evaluate((title) => (document.title = title), title);
      await waitFor(() => run.windowTitles.length > seen, { what: `the window title for "${title}"` });
      assert.equal(run.windowTitles.at(-1), shown);
    }
  });

  test('refuses a message without the key, and one from a frame never reaches the program', async () => {
    const replies = await run.page.evaluate(
      () =>
        new Promise((done) => {
          const call = { command: 'no_such_command', args: {} };
          window.chrome.webview.addEventListener('message', (event) => {
            if (String(event.data).startsWith('7-7-7 ')) done(event.data);
          });
          window.chrome.webview.postMessage('7-7-7 ' + JSON.stringify({ call }));
        }),
    );
    assert.equal(replies, `7-7-7 ${JSON.stringify({ ok: false, error: REFUSAL })}`);
    const frame = await run.page.evaluate(async () => {
      const inner = document.createElement('iframe');
      inner.srcdoc = '<p>inside</p>';
      const loaded = new Promise((resolve) => inner.addEventListener('load', resolve, { once: true }));
      document.body.append(inner);
      await loaded;
      const found = typeof inner.contentWindow.__ZOLT_QUARN__;
      inner.remove();
      return found;
    });
    assert.equal(frame, 'undefined');
  });

  test('takes a 32 KiB chunk through the request stream and refuses one without the key', async () => {
    const begun = await invoke('studio_upload_begin', {});
    assert.equal(begun.ok, true, String(begun.error));
    const id = begun.value;
    const sent = await run.page.evaluate(
      ([id]) => {
        const chunk = new Uint8Array(32 * 1024);
        for (let i = 0; i < chunk.length; i++) chunk[i] = (i * 7) & 255;
        return window.__ZOLT_QUARN__.invoke('studio_upload_chunk', { id, chunk }).then(
          (value) => ({ ok: true, value }),
          (error) => ({ ok: false, error }),
        );
      },
      [id],
    );
    assert.deepEqual(sent, { ok: true, value: null });
    const keyless = await run.page.evaluate(
      ([id]) =>
        fetch('/__bridge/chunk?id=' + encodeURIComponent(id), { method: 'POST', body: new Uint8Array([9]) }).then((response) =>
          response.json(),
        ),
      [id],
    );
    assert.deepEqual(keyless, { ok: false, error: REFUSAL });
    // The upload store keeps the chunks in a file named by the upload, in the user's temporary
    // folder of the Wine prefix.
    const stored = readFileSync(join(wineTemp(), 'zolt-quarn-desktop', id));
    assert.equal(stored.length, 32 * 1024);
    assert.ok(stored.every((byte, i) => byte === ((i * 7) & 255)));
  });

  test('keeps the view on its own pages: a navigation away is cancelled and goes to the desktop', async () => {
    const before = await appAddress();
    await run.page.evaluate(() => {
      location.href = 'https://elsewhere.example/away';
    });
    await waitFor(() => run.opened().includes('https://elsewhere.example/away'), { what: 'the desktop browser' });
    assert.equal(await run.page.evaluate(() => location.origin), 'https://app.quarn.test');
    assert.equal(await appAddress(), before);
  });

  test('hands window.open and open_url to the desktop, never to a second view', async () => {
    await run.page.evaluate(() => window.open('https://elsewhere.example/popup'));
    assert.deepEqual(await invoke('open_url', { url: 'https://elsewhere.example/asked' }), { ok: true, value: null });
    await waitFor(() => ['popup', 'asked'].every((name) => run.opened().includes(`https://elsewhere.example/${name}`)), {
      what: 'the desktop browser',
    });
    assert.equal(run.context.pages().length, 1);
  });

  test("answers the page's permission requests by the shell's rule, never with WebView2's prompt", async () => {
    const answers = await run.page.evaluate(async () => ({
      notifications: await Notification.requestPermission(),
      location: await new Promise((settle) =>
        navigator.geolocation.getCurrentPosition(
          () => settle('allowed'),
          (error) => settle(error.code === 1 ? 'denied' : 'other'),
        ),
      ),
      clipboard: await navigator.clipboard.readText().then(
        () => 'read',
        (error) => error.name,
      ),
    }));
    assert.deepEqual(answers, { notifications: 'denied', location: 'denied', clipboard: 'NotAllowedError' });
    assert.deepEqual(run.faults, []);
  });

  test('lets the view save no download the page starts', async () => {
    const download = run.page.waitForEvent('download');
    await run.page.evaluate(() => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob(['not for the view'], { type: 'application/octet-stream' }));
      link.download = 'page.bin';
      document.body.append(link);
      link.click();
      link.remove();
    });
    await download;
    await waitFor(() => run.downloadDecisions.length > 0, { what: "the program's decision on the download" });
    assert.deepEqual(run.downloadDecisions, [{ cancel: true, handled: true }]);
    assert.deepEqual(run.faults, []);
  });

  test('zooms with the program keys, along its ladder and back', async () => {
    const cases = [
      { keys: 'Control+Equal', zoom: (z) => z > 1 },
      { keys: 'Control+Minus', zoom: (z) => z === 1 },
      { keys: 'Control+Minus', zoom: (z) => z < 1 },
      { keys: 'Control+Digit0', zoom: (z) => z === 1 },
    ];
    for (const { keys, zoom } of cases) {
      const before = run.zoomChanges ?? 0;
      await run.page.keyboard.press(keys);
      await waitFor(() => (run.zoomChanges ?? 0) > before, { what: `the zoom after ${keys}` });
      assert.ok(zoom(run.zoom), `${keys}: ${run.zoom}`);
    }
  });

  test('loads its page again when the page process dies, and the bridge answers', async () => {
    const loads = run.loads;
    assert.ok(run.killPage() > 0, 'no page process to kill');
    await waitFor(() => run.loads > loads, { timeout: 20000, what: 'the page to load again' });
    await run.page.waitForFunction(() => typeof window.__ZOLT_QUARN__?.invoke === 'function');
    const me = await invoke('http_json', { method: 'GET', path: '/api/auth/me' });
    assert.equal(me.ok, true, String(me.error));
  });

  test('closes on Ctrl+W with a save streaming, leaving nothing in Downloads and nothing of the engine alive', async () => {
    // The service stops halfway through the file, so the save is still streaming when the window closes.
    await control(service.origin, 'POST', '/__test/faults', {
      method: 'GET',
      path: '/api/archive/result/*',
      drop: 'stall-mid-body',
    });
    try {
      const page = run.page;
      await page.click('.nav-btn:has-text("YouTube Downloader")');
      const screen = page.locator('.screen:not([hidden])');
      await screen.getByLabel('YouTube link').fill('https://youtu.be/close-e2e');
      await screen.getByLabel('I accept the legal notice').check();
      await screen.locator('button', { hasText: 'Download' }).first().click();
      await waitFor(() => readdirSync(run.downloads).some((name) => name.endsWith('.part')), {
        timeout: 60_000,
        what: 'the save streaming into Downloads',
      });
      await page.keyboard.press('Control+KeyW');
      const census = await run.ended();
      assert.deepEqual(census, { faults: [], handlers: 0, live: {} });
      assert.equal(await run.exited(), 0);
      assert.deepEqual(run.faults, []);
      assert.deepEqual(readdirSync(run.downloads), []);
    } finally {
      await control(service.origin, 'DELETE', '/__test/faults');
    }
  });
});

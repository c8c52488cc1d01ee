// The bridge script as the Windows program injects it, in Chromium: a stand-in for WebView2's
// chrome.webview carries the page's messages to the real engine (shell_bridge_host) and brings its
// replies back as message events, in the order the calls finish.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

import { buildDir } from '../harness/desktop.mjs';
import { launchChromium } from '../foundation/chromium.mjs';

const PAGE = 'http://quarn.test/';
const REFUSAL = "Only ZOLT Quarn's own page may call its commands.";

// chrome.webview as WebView2 offers it to a page: postMessage, and 'message' events with the text
// the program posted. It exists before the bridge script runs, as in the real view.
const fakeWebView = () => {
  const events = new EventTarget();
  window.__posted = [];
  window.chrome = window.chrome || {};
  window.chrome.webview = {
    postMessage: (message) => {
      window.__posted.push(message);
      window.__toHost(message);
    },
    addEventListener: (type, listener) => events.addEventListener(type, listener),
    removeEventListener: (type, listener) => events.removeEventListener(type, listener),
  };
  window.__fromHost = (data) => events.dispatchEvent(new MessageEvent('message', { data }));
};

let service;
let host;
let browser;
let page;
let bridgeScript;

// The service answers /api/slow late, so that a later call can finish first.
const startService = () =>
  new Promise((ready) => {
    const server = createServer((request, response) => {
      const answer = () => {
        response.setHeader('content-type', 'application/json');
        response.end(JSON.stringify({ path: request.url }));
      };
      if (request.url === '/api/slow') setTimeout(answer, 400);
      else answer();
    });
    server.listen(0, '127.0.0.1', () => ready(server));
  });

before(async () => {
  service = await startService();
  host = spawn(join(buildDir, 'bin', 'shell_bridge_host'), [`http://127.0.0.1:${service.address().port}`], {
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const lines = createInterface({ input: host.stdout });
  const first = new Promise((resolve) => lines.once('line', resolve));
  bridgeScript = JSON.parse(await first);
  lines.on('line', (line) => page?.evaluate((data) => window.__fromHost(data), line).catch(() => {}));

  browser = await launchChromium();
  page = browser.page;
  await page.route(PAGE, (route) => route.fulfill({ contentType: 'text/html', body: '<title>page</title>' }));
  await page.exposeFunction('__toHost', (message) => host.stdin.write(message + '\n'));
  await page.addInitScript(fakeWebView);
  await page.addInitScript(bridgeScript);
  await page.goto(PAGE);
});

after(async () => {
  await browser?.close();
  host?.stdin.end();
  service?.close();
});

// Runs one invoke in the page: its settled outcome.
const invoke = (command, args) =>
  page.evaluate(
    ([command, args]) =>
      window.__ZOLT_QUARN__.invoke(command, args).then(
        (value) => ({ ok: true, value }),
        (error) => ({ ok: false, type: typeof error, error }),
      ),
    [command, args],
  );

describe('the WebView2 bridge', () => {
  test('sends a numbered, keyed call and settles it with its reply', async () => {
    const before = await page.evaluate(() => window.__posted.length);
    assert.deepEqual(await invoke('open_url', { url: 'ftp://example.com/' }), {
      ok: false,
      type: 'string',
      error: 'Only http, https, mailto and tel addresses can be opened.',
    });
    const [message] = await page.evaluate((from) => window.__posted.slice(from), before);
    const space = message.indexOf(' ');
    assert.match(message.slice(0, space), /^\d+-\d+-\d+$/);
    const envelope = JSON.parse(message.slice(space + 1));
    assert.match(envelope.key, /^[0-9a-f]{32}$/);
    assert.deepEqual(envelope.call, { command: 'open_url', args: { url: 'ftp://example.com/' } });
  });

  test('resolves with the command value, and each call with its own reply whatever the order', async () => {
    const outcome = await page.evaluate(() => {
      const settled = [];
      const note = (name) => (result) => settled.push([name, result]);
      const slow = window.__ZOLT_QUARN__.invoke('http_json', { method: 'GET', path: '/api/slow' }).then(note('slow'));
      const quick = window.__ZOLT_QUARN__.invoke('no_such_command', {}).catch(note('quick'));
      return Promise.all([slow, quick]).then(() => settled);
    });
    assert.deepEqual(outcome, [
      ['quick', 'There is no command named no_such_command.'],
      ['slow', { status: 200, body: { path: '/api/slow' } }],
    ]);
  });

  test('a call posted on the channel without the key, or with another, is refused', async () => {
    const replies = await page.evaluate(() => {
      const call = { command: 'no_such_command', args: {} };
      const messages = [
        '1-1-1 ' + JSON.stringify({ call }),
        '1-1-2 ' + JSON.stringify({ key: '0'.repeat(32), call }),
        '1-1-3 ' + JSON.stringify(call),
      ];
      return new Promise((done) => {
        const got = [];
        window.chrome.webview.addEventListener('message', (event) => {
          got.push(event.data);
          if (got.length === messages.length) done(got.sort());
        });
        for (const message of messages) window.chrome.webview.postMessage(message);
      });
    });
    const refusal = JSON.stringify({ ok: false, error: REFUSAL });
    assert.deepEqual(replies, [`1-1-1 ${refusal}`, `1-1-2 ${refusal}`, `1-1-3 ${refusal}`]);
    // Those replies settle none of the bridge's own calls, which still work.
    assert.deepEqual((await invoke('no_such_command', {})).error, 'There is no command named no_such_command.');
  });

  test('a reply for a number it never sent, or not text, settles nothing', async () => {
    const outcome = await page.evaluate(() => {
      const pending = window.__ZOLT_QUARN__.invoke('http_json', { method: 'GET', path: '/api/slow' });
      let early = 'pending';
      pending.then(
        () => (early = 'resolved'),
        () => (early = 'rejected'),
      );
      window.__fromHost('1 {"ok":true,"value":"forged"}');
      window.__fromHost(' {"ok":true,"value":"forged"}');
      window.__fromHost({ ok: true, value: 'forged' });
      return new Promise((done) => setTimeout(() => done(early), 50)).then((first) =>
        pending.then((value) => [first, JSON.stringify(value).includes('forged')]),
      );
    });
    assert.deepEqual(outcome, ['pending', false]);
  });

  // The script reaches every document of the view, frames included; only the top one may hold the
  // key, or any frame could make keyed calls through a bridge of its own.
  test('defines itself in the top document only, never in a frame of any origin', async () => {
    for (const address of [`${PAGE}frame`, 'http://elsewhere.test/frame']) {
      await page.route(address, (route) => route.fulfill({ contentType: 'text/html', body: '<p>frame</p>' }));
    }
    await page.evaluate(
      async (addresses) => {
        const loads = addresses.map((address) => {
          const frame = document.createElement('iframe');
          frame.src = address;
          document.body.append(frame);
          return new Promise((loaded) => frame.addEventListener('load', loaded, { once: true }));
        });
        await Promise.all(loads);
      },
      [`${PAGE}frame`, 'http://elsewhere.test/frame'],
    );
    const frames = page.frames().filter((frame) => frame !== page.mainFrame());
    assert.equal(frames.length, 2);
    for (const frame of frames) {
      const found = await frame.evaluate(() => ({ bridge: typeof window.__ZOLT_QUARN__, posted: window.__posted }));
      assert.deepEqual(found, { bridge: 'undefined', posted: [] }, frame.url());
    }
    assert.equal(await page.evaluate(() => typeof window.__ZOLT_QUARN__), 'object');
  });

  test('cannot be replaced by the page', async () => {
    const kept = await page.evaluate(() => {
      try {
        window.__ZOLT_QUARN__ = { invoke: () => 'fake' };
      } catch {
        // a frozen property: assignment throws in strict code
      }
      return window.__ZOLT_QUARN__.invoke('no_such_command', {}) instanceof Promise;
    });
    assert.equal(kept, true);
  });
});

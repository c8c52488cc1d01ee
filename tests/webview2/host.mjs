// The Linux side of the stand-in WebView2 engine: a loopback line to the stand-in WebView2Loader.dll
// inside the real zolt-quarn.exe under Wine, and Debian's Chromium (through the project's own
// playwright-core) showing the page. The program's origin zolt-quarn://app is mapped onto an https
// origin whose every request Chromium hands here and the program answers (WebResourceRequested);
// every address the program sees is mapped back. The bridge, navigation and new-window events, the
// title, zoom, keys and ExecuteScript are carried both ways.
//
//   const run = await startStandin({ windowsBuild, env });   // the program signed on, page shown
//   run.page                                                  // the Chromium page (playwright)
//   run.faults                                                // what the stand-in found wrong
//   await run.crashPage();                                    // the page's process dies
//   const census = await run.stop();                          // closes the window, waits, reads the census
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { createRequire } from 'node:module';

import { startXvfb, waitFor } from '../desktop/desktop.mjs';

const require = createRequire(import.meta.url);
const { chromium } = require('../../frontend/node_modules/playwright-core');

export const APP_ORIGIN = 'zolt-quarn://app';
// Any https origin will do: Chromium never resolves it, every request to it is answered here.
export const PAGE_ORIGIN = 'https://app.quarn.test';

export const toPage = (uri) => (uri.startsWith(`${APP_ORIGIN}/`) ? PAGE_ORIGIN + uri.slice(APP_ORIGIN.length) : uri);
export const toApp = (url) => (url.startsWith(`${PAGE_ORIGIN}/`) ? APP_ORIGIN + url.slice(PAGE_ORIGIN.length) : url);

// chrome.webview as WebView2 gives it to every document, before the program's own scripts; and the
// page's title, window.open and accelerator keys reported to the host.
function pageShim() {
  const events = new EventTarget();
  window.chrome = window.chrome || {};
  window.chrome.webview = {
    postMessage: (message) => window.__standinPost(message),
    addEventListener: (type, listener) => events.addEventListener(type, listener),
    removeEventListener: (type, listener) => events.removeEventListener(type, listener),
  };
  Object.defineProperty(window, '__standinDeliver', {
    value: (data) => events.dispatchEvent(new MessageEvent('message', { data })),
  });
  window.open = (url) => {
    window.__standinOpen(String(new URL(url, location.href)));
    return null;
  };
  const title = () => window.__standinTitle(document.title);
  document.addEventListener('DOMContentLoaded', () => {
    title();
    new MutationObserver(title).observe(document.head, { subtree: true, childList: true, characterData: true });
  });
  window.addEventListener(
    'keydown',
    (event) => {
      if (event.ctrlKey || event.altKey || /^F\d+$/.test(event.key)) {
        window.__standinKey({ key: event.keyCode, ctrl: event.ctrlKey, shift: event.shiftKey, alt: event.altKey });
      }
    },
    true,
  );
}

/** The program under Wine against the stand-in; resolves once the page has loaded. */
export async function startStandin({ windowsBuild, env = {}, wineEnv = JSON.parse(process.env.QUARN_WINE_ENV || '{}') }) {
  const program = join(windowsBuild, 'tests', 'webview2', 'program', 'zolt-quarn.exe');
  const work = mkdtempSync(join(tmpdir(), 'quarn-standin-'));
  const run = {
    page: null,
    faults: [],
    settings: {},
    hello: null,
    log: [],
    closed: false,
    exited: null,
    zoom: 1,
  };
  let socket;
  let nextId = 0;
  const waiting = new Map();
  const send = (message) => socket.write(`${JSON.stringify(message)}\n`);
  const ask = (message) =>
    new Promise((answer) => {
      const id = ++nextId;
      waiting.set(id, answer);
      send({ ...message, id });
    });

  const connected = new Promise((resolve) => {
    const server = createServer((connection) => {
      socket = connection;
      server.close();
      resolve();
    });
    server.listen(0, '127.0.0.1', () => (run.port = server.address().port));
    run.server = server;
  });
  await waitFor(() => run.port, { what: 'the host port' });

  const profile = mkdtempSync(join(tmpdir(), 'quarn-standin-chromium-'));
  const flags = ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run'];
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: flags,
    viewport: { width: 1180, height: 780 },
  });
  const page = context.pages()[0] ?? (await context.newPage());
  run.page = page;
  run.context = context;
  const cdp = await context.newCDPSession(page);

  let expected = null; // the address the program itself navigates to
  await page.exposeBinding('__standinPost', ({ frame }, message) => {
    // WebView2 raises WebMessageReceived for the top document only; frames have their own event.
    if (frame !== page.mainFrame()) return;
    send({
      ev: 'message',
      source: toApp(frame.url()),
      json: JSON.stringify(message ?? null),
      ...(typeof message === 'string' ? { text: message } : {}),
    });
  });
  await page.exposeBinding('__standinOpen', ({ frame }, uri) => {
    if (frame === page.mainFrame()) send({ ev: 'newWindow', uri: toApp(uri), user: true });
  });
  await page.exposeBinding('__standinTitle', ({ frame }, title) => {
    if (frame === page.mainFrame()) send({ ev: 'title', title });
  });
  await page.exposeBinding('__standinKey', ({ frame }, key) => {
    if (frame === page.mainFrame()) send({ ev: 'key', ...key });
  });
  await page.addInitScript(pageShim);

  page.on('framenavigated', (frame) => {
    if (frame === page.mainFrame()) send({ ev: 'source', uri: toApp(frame.url()) });
  });
  page.on('load', () => send({ ev: 'navigationCompleted', success: true }));
  page.on('crash', () => send({ ev: 'processFailed', kind: 1 }));

  await page.route('**/*', async (route) => {
    const request = route.request();
    const url = request.url();
    const mainNavigation = request.isNavigationRequest() && request.frame() === page.mainFrame();
    if (mainNavigation) {
      const uri = toApp(url);
      const user = uri !== expected;
      expected = null;
      const { cancel } = await ask({ ev: 'navigationStarting', uri, user });
      if (cancel) return route.abort('aborted');
    }
    if (!url.startsWith(`${PAGE_ORIGIN}/`)) return route.continue();
    const body = request.postDataBuffer();
    const answer = await ask({
      ev: 'request',
      method: request.method(),
      uri: toApp(url),
      headers: await request.allHeaders(),
      ...(body ? { body: body.toString('base64') } : {}),
    });
    run.log.push({ uri: toApp(url), status: answer.status });
    if (!answer.status) return route.abort('failed');
    return route.fulfill({ status: answer.status, headers: answer.headers, body: Buffer.from(answer.body, 'base64') });
  });

  const ops = {
    hello: (message) => (run.hello = message),
    open: () => {},
    setting: ({ name, value }) => (run.settings[name] = value),
    colorScheme: ({ value }) => (run.settings.colorScheme = value),
    filter: ({ uri }) => (run.filter = uri),
    bounds: ({ width, height }) => (run.bounds = { width, height }),
    addScript: ({ script }) => page.addInitScript({ content: script }),
    navigate: ({ uri }) => {
      expected = uri;
      page.goto(toPage(uri)).catch(() => {});
    },
    reload: () => page.reload().catch(() => {}),
    post: ({ text }) => page.evaluate((data) => window.__standinDeliver(data), text).catch(() => {}),
    execute: ({ id, script }) =>
      page.evaluate(script).then(
        (result) => send({ ev: 'executed', id, result: JSON.stringify(result ?? null) }),
        () => send({ ev: 'executed', id, result: 'null' }),
      ),
    // Zoom as a browser zooms: the CSS viewport shrinks and device pixels per CSS pixel grow.
    zoom: ({ factor }) => {
      run.zoom = factor;
      const { width, height } = page.viewportSize();
      return cdp
        .send('Emulation.setDeviceMetricsOverride', {
          width: Math.round(width / factor),
          height: Math.round(height / factor),
          deviceScaleFactor: factor,
          mobile: false,
        })
        .catch(() => {});
    },
    keyHandled: () => {},
    close: () => (run.closed = true),
    fault: ({ what }) => run.faults.push(what),
  };
  const answers = new Set(['answer', 'navigationDecision']);

  const display = (await startXvfb({ screen: '1600x1000x24' })) ;
  run.xvfb = display;
  const censusFile = join(work, 'census.json');
  const windowsCensus = `Z:${censusFile.replaceAll('/', '\\')}`;
  const child = spawn('wine', ['explorer', `/desktop=quarn-standin-${process.pid}-${run.port},1600x1000`, program], {
    env: {
      ...process.env,
      ...wineEnv,
      ...env,
      DISPLAY: display.display,
      QUARN_STANDIN_PORT: String(run.port),
      QUARN_STANDIN_CENSUS: windowsCensus,
    },
    stdio: ['ignore', 'inherit', 'inherit'],
  });
  run.child = child;
  const ended = new Promise((resolve) => child.once('exit', resolve));
  await Promise.race([connected, ended.then(() => Promise.reject(new Error('the program ended before it reached the stand-in')))]);
  createInterface({ input: socket }).on('line', (line) => {
    const message = JSON.parse(line);
    if (answers.has(message.op)) {
      const answer = waiting.get(message.id);
      waiting.delete(message.id);
      answer?.(message);
      return;
    }
    Promise.resolve(ops[message.op]?.(message)).catch(() => {});
  });
  run.socketEnded = new Promise((resolve) => socket.once('close', resolve));

  run.crashPage = () => cdp.send('Page.crash').catch(() => {});
  run.census = () => (existsSync(censusFile) ? JSON.parse(readFileSync(censusFile, 'utf8')) : null);
  /** Waits for the program to end by itself (its window closed); the census it left. */
  run.ended = async ({ timeout = 20000 } = {}) => {
    await waitFor(() => existsSync(censusFile), { timeout, what: 'the program to end' });
    return run.census();
  };
  /** Ends the program if it still runs, and everything this started. */
  run.stop = async () => {
    if (!existsSync(censusFile)) {
      // Ctrl+W through the page: the program's own close path.
      await page.keyboard.press('Control+KeyW').catch(() => {});
      await waitFor(() => existsSync(censusFile), { timeout: 15000, what: 'the program to end' }).catch(() => {});
    }
    const census = run.census();
    child.kill('SIGKILL');
    await context.close().catch(() => {});
    await display.stop();
    rmSync(profile, { recursive: true, force: true });
    rmSync(work, { recursive: true, force: true });
    return census;
  };
  await waitFor(() => run.closed || page.evaluate(() => document.readyState === 'complete' && location.origin).catch(() => false).then((o) => o === PAGE_ORIGIN), {
    timeout: 30000,
    what: 'the page to load',
  });
  return run;
}

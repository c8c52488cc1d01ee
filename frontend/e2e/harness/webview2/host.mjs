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
//   run.killPage();                                           // the page's process dies
//   run.menus                                                 // each context menu: the items shown, or null
//   run.opened(), run.shownFolders()                          // what reached the desktop browser, Wine's explorer
//   await run.exited();                                       // the program's exit status, once it has ended
//   const census = await run.stop();                          // closes the window, waits, reads the census
import { execFile, spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { promisify } from 'node:util';

import { chromium } from 'playwright-core';

import { processTree, startXvfb, waitFor } from '../desktop.mjs';

const run_ = promisify(execFile);

export const APP_ORIGIN = 'zolt-quarn://app';
// Any https origin will do: Chromium never resolves it, every request to it is answered here.
export const PAGE_ORIGIN = 'https://app.quarn.test';

// A Linux path as Wine's programs name it: Linux's root is the drive Z:.
export const windowsPath = (path) => `Z:${path.replaceAll('/', '\\')}`;

export const toPage = (uri) => (uri.startsWith(`${APP_ORIGIN}/`) ? PAGE_ORIGIN + uri.slice(APP_ORIGIN.length) : uri);
export const toApp = (url) => (url.startsWith(`${PAGE_ORIGIN}/`) ? APP_ORIGIN + url.slice(PAGE_ORIGIN.length) : url);

// The context menu WebView2 offers, by its items' names (the English labels in lower camel case):
// the edit menu in a text field, the browser's page menu anywhere else.
export const defaultMenu = (editable) =>
  editable
    ? ['emoji', 'undo', 'redo', 'cut', 'copy', 'paste', 'pasteAsPlainText', 'selectAll', 'spellCheck', 'inspect']
    : ['back', 'forward', 'reload', 'saveAs', 'print', 'inspect'];

// F5 and Ctrl+R, which WebView2 itself answers with a reload when the program leaves them to it and
// the browser's keys are on.
const VK_F5 = 0x74;
const leftToReload = ({ key, ctrl, alt, handled }) => !handled && !alt && (key === VK_F5 || (ctrl && key === 0x52));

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
  // What the page asks permission for goes to the program's PermissionRequested; what it answers
  // is what the page gets. (WebView2's kinds: microphone 1, camera 2, location 3, notifications 4,
  // clipboard read 6; states: default 0, allow 1, deny 2.)
  const asked = (kind) => window.__standinPermission(kind);
  if (window.Notification) {
    window.Notification.requestPermission = () => asked(4).then((state) => ['default', 'granted', 'denied'][state] ?? 'default');
  }
  if (navigator.geolocation) {
    navigator.geolocation.getCurrentPosition = (success, failure) =>
      asked(3).then((state) =>
        state === 1
          ? success({ coords: { latitude: 0, longitude: 0, accuracy: 1 }, timestamp: Date.now() })
          : failure?.({ code: 1, message: 'User denied Geolocation' }),
      );
  }
  // The camera and microphone are asked for one after the other, as WebView2 raises one event for
  // each; Chromium then grants what the program allowed (host.mjs, mediaPermission).
  if (navigator.mediaDevices?.getUserMedia) {
    const getUserMedia = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
    navigator.mediaDevices.getUserMedia = async (constraints = {}) => {
      for (const [wanted, kind] of [
        [constraints.video, 2],
        [constraints.audio, 1],
      ]) {
        if (wanted && (await asked(kind)) !== 1) throw new DOMException('Permission denied', 'NotAllowedError');
      }
      return getUserMedia(constraints);
    };
  }
  if (navigator.clipboard) {
    const readText = navigator.clipboard.readText.bind(navigator.clipboard);
    navigator.clipboard.readText = () =>
      asked(6).then((state) =>
        state === 1 ? readText() : Promise.reject(new DOMException('Read permission denied.', 'NotAllowedError')),
      );
  }
  const title = () => window.__standinTitle(document.title);
  document.addEventListener('DOMContentLoaded', () => {
    title();
    new MutationObserver(title).observe(document.head, { subtree: true, childList: true, characterData: true });
  });
  // WebView2 raises ContextMenuRequested for a right click the page itself did not take.
  window.addEventListener('contextmenu', (event) => {
    if (event.defaultPrevented) return;
    const target = event.composedPath()[0];
    const editable = target instanceof Element && target.matches('input, textarea, [contenteditable=""], [contenteditable=true]');
    window.__standinContextMenu(editable);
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

// What the program allowed of the camera (2) or microphone (1), granted to the origin in Chromium,
// which otherwise refuses both under automation.
function mediaPermission(context, origin, kind) {
  const name = { 1: 'microphone', 2: 'camera' }[kind];
  return name ? context.grantPermissions([name], { origin }) : undefined;
}

/**
 * Presses `button` of the program's message box titled `title`, as the user would, inside the
 * program's Wine desktop; the question it asked, or '' when no such box came.
 */
async function answerQuestion({ windowsBuild, desktop, env, work, title, button }) {
  const result = join(work, `answer-${Date.now()}-${Math.random().toString(16).slice(2)}.txt`);
  const helper = join(windowsBuild, 'tests', 'webview2', 'answer-question.exe');
  // Explorer hands the helper to the desktop that runs already and returns; the helper writes its
  // result once it has answered, or given up.
  await run_('wine', ['explorer', desktop, windowsPath(helper), title, button, windowsPath(result)], { env });
  await waitFor(() => existsSync(result), { timeout: 30000, what: `the answer to "${title}"` }).catch(() => {});
  const asked = existsSync(result) ? readFileSync(result, 'utf8') : '';
  rmSync(result, { force: true });
  return asked;
}

// The default program for videos in the prefix: winebrowser, which hands the file, as a file://
// address, to the recorder of the "Browsers" list, so that a video the program opens is recorded as
// an address is. (Wine reads file types from HKCR alone, not from the user's classes.)
const videoClass = 'HKCR\\QuarnStandin.Video';
async function recordOpenedVideos(env) {
  const reg = (...args) => run_('wine', ['reg', 'add', ...args, '/f'], { env });
  await reg('HKCR\\.mp4', '/ve', '/d', 'QuarnStandin.Video');
  await reg(`${videoClass}\\shell\\open\\command`, '/ve', '/d', 'C:\\windows\\system32\\winebrowser.exe "%1"');
}
async function forgetOpenedVideos(env) {
  for (const key of ['HKCR\\.mp4', videoClass]) await run_('wine', ['reg', 'delete', key, '/f'], { env });
}

// The run's own processes: those of its prefix with its stand-in port in their environment (the
// program, its virtual desktop, the helpers and explorer windows started inside it), each with its
// command line.
function runProcesses(env) {
  const found = [];
  for (const name of readdirSync('/proc').filter((entry) => /^\d+$/.test(entry))) {
    try {
      const environment = readFileSync(`/proc/${name}/environ`, 'utf8').split('\0');
      if (!environment.includes(`QUARN_STANDIN_PORT=${env.QUARN_STANDIN_PORT}`)) continue;
      if (!environment.includes(`WINEPREFIX=${env.WINEPREFIX}`)) continue;
      const [command, ...args] = readFileSync(`/proc/${name}/cmdline`, 'utf8').split('\0').filter(Boolean);
      found.push({ pid: Number(name), command, args });
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return found;
}

// The explorer windows the run's programs opened (Wine's shell shows a folder, and a file in its
// folder, there): the run's processes that run explorer.exe on a folder rather than as the virtual
// desktop.
const explorerWindows = (env) =>
  runProcesses(env)
    .filter(({ command, args }) => /\\explorer\.exe$/i.test(command) && args.length === 1 && !args[0].startsWith('/'))
    .map(({ pid, args }) => ({ pid, folder: args[0] }));

// Wine's virtual desktop registers the shell's list of windows (CLSID_ShellWindows, which
// SHOpenFolderAndSelectItems asks for) with rpcss and never revokes it, and rpcss keeps a
// registration after its process has gone: the next run's desktop would register behind the dead
// one, and its "Show in folder" would be handed the dead one and fail. So a run ends its processes
// and then stops the prefix's rpcss, which COM starts again when a program next needs it; a prefix
// that was just booted has none running either.
async function endRunProcesses(env) {
  for (const { pid } of runProcesses(env)) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // ended by itself meanwhile
    }
  }
  await waitFor(() => runProcesses(env).length === 0, { what: "the run's processes to end" });
  // It fails with "Service not active" when no program of the run used COM: nothing to forget then.
  await run_('wine', ['net', 'stop', 'rpcss'], { env }).catch(() => {});
}

/** The program under Wine against the stand-in; resolves once the page has loaded. */
export async function startStandin({
  windowsBuild,
  env = {},
  wineEnv = JSON.parse(process.env.QUARN_WINE_ENV || '{}'),
  ownDownloads = false,
  fakeCapture = false,
  downloads,
}) {
  const programDir = join(windowsBuild, 'tests', 'webview2', 'program');
  const program = join(programDir, 'zolt-quarn.exe');
  const work = mkdtempSync(join(tmpdir(), 'quarn-standin-'));
  const run = {
    work,
    page: null,
    faults: [],
    settings: {},
    hello: null,
    log: [],
    closed: false,
    zoom: 1,
    downloadDecisions: [],
    windowTitles: [],
    menus: [],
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
  const flags = [
    '--headless',
    '--disable-gpu',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
  ];
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  // A camera and microphone that show a test picture and a tone; whether the page may use them is
  // the program's to say (PermissionRequested), not a flag's.
  if (fakeCapture) flags.push('--use-fake-device-for-media-stream');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: flags,
    viewport: { width: 1180, height: 780 },
  });
  run.context = context;
  // Bindings, scripts and the request interception belong to the context, so that a page that
  // takes over from a crashed one has them all: WebView2's view outlives its page process.
  const isMain = (frame) => frame && frame.parentFrame() === null && frame.page() === run.page;
  let expected = null; // the address the program itself navigates to
  await context.exposeBinding('__standinPost', ({ frame }, message) => {
    // WebView2 raises WebMessageReceived for the top document only; frames have their own event.
    if (!isMain(frame)) return;
    send({
      ev: 'message',
      source: toApp(frame.url()),
      json: JSON.stringify(message ?? null),
      ...(typeof message === 'string' ? { text: message } : {}),
    });
  });
  await context.exposeBinding('__standinOpen', ({ frame }, uri) => {
    if (isMain(frame)) send({ ev: 'newWindow', uri: toApp(uri), user: true });
  });
  await context.exposeBinding('__standinTitle', ({ frame }, title) => {
    if (isMain(frame)) send({ ev: 'title', title });
  });
  await context.exposeBinding('__standinKey', ({ frame }, key) => {
    if (isMain(frame)) send({ ev: 'key', ...key });
  });
  await context.exposeBinding('__standinPermission', async ({ frame }, kind) => {
    const origin = new URL(frame.url()).origin;
    // WebView2 names the requesting origin: the program's own, for its page.
    const { state } = await ask({ ev: 'permission', uri: origin === PAGE_ORIGIN ? APP_ORIGIN : origin, kind });
    // Left at its default, WebView2 would put its own question to the user.
    if (state === 0) run.faults.push(`permission ${kind} was left to WebView2's own prompt`);
    if (state === 1) await mediaPermission(context, origin, kind);
    return state;
  });
  await context.exposeBinding('__standinContextMenu', async (_source, editable) => {
    const { shown } = await ask({ ev: 'contextMenu', editable, items: defaultMenu(editable) });
    run.menus.push(shown);
  });
  await context.addInitScript(pageShim);

  await context.route('**/*', async (route) => {
    const request = route.request();
    const url = request.url();
    if (request.isNavigationRequest() && isMain(request.frame())) {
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

  let cdp;
  run.loads = 0;
  const showPage = async (page) => {
    run.page = page;
    run.crashed = false;
    cdp = await context.newCDPSession(page);
    page.on('framenavigated', (frame) => {
      if (isMain(frame)) send({ ev: 'source', uri: toApp(frame.url()) });
    });
    page.on('load', () => {
      run.loads += 1;
      send({ ev: 'navigationCompleted', success: true });
    });
    page.on('download', async (download) => {
      const { cancel, handled } = await ask({ ev: 'download', uri: toApp(download.url()) });
      run.downloadDecisions.push({ cancel, handled });
      // Chromium's automation always fetches a download: a cancelled one is thrown away at once.
      if (cancel) return download.cancel().then(() => download.delete().catch(() => {}));
      run.faults.push(`the view saved ${download.url()} behind the program's back`);
      if (!handled) run.faults.push("a download was left to WebView2's own download bar");
    });
    page.on('crash', () => {
      run.crashed = true;
      send({ ev: 'processFailed', kind: 1 });
    });
  };
  await showPage(context.pages()[0] ?? (await context.newPage()));
  // A crashed page cannot load again in Chromium's automation; a new page takes its place, as a new
  // page process takes over the view in WebView2.
  const reload = async () => {
    if (!run.crashed) return run.page.reload();
    const dead = run.page;
    const address = dead.url();
    await showPage(await context.newPage());
    dead.close().catch(() => {});
    return run.page.goto(address);
  };

  const ops = {
    hello: (message) => (run.hello = message),
    open: () => {},
    setting: ({ name, value }) => (run.settings[name] = value),
    colorScheme: ({ value }) => (run.settings.colorScheme = value),
    filter: ({ uri }) => (run.filter = uri),
    bounds: ({ width, height }) => (run.bounds = { width, height }),
    addScript: ({ script }) => context.addInitScript({ content: script }),
    navigate: ({ uri }) => {
      expected = uri;
      run.page.goto(toPage(uri)).catch(() => {});
    },
    reload: () => reload().catch(() => {}),
    post: ({ text }) => run.page.evaluate((data) => window.__standinDeliver(data), text).catch(() => {}),
    execute: ({ id, script }) =>
      run.page.evaluate(script).then(
        (result) => send({ ev: 'executed', id, result: JSON.stringify(result ?? null) }),
        () => send({ ev: 'executed', id, result: 'null' }),
      ),
    // Zoom as a browser zooms: the CSS viewport shrinks and device pixels per CSS pixel grow.
    zoom: ({ factor }) => {
      run.zoom = factor;
      run.zoomChanges = (run.zoomChanges ?? 0) + 1;
      const { width, height } = run.page.viewportSize();
      return cdp
        .send('Emulation.setDeviceMetricsOverride', {
          width: Math.round(width / factor),
          height: Math.round(height / factor),
          deviceScaleFactor: factor,
          mobile: false,
        })
        .catch(() => {});
    },
    keyHandled: (key) => {
      if (leftToReload(key) && run.settings.browserKeys !== false) reload().catch(() => {});
    },
    windowTitle: ({ title }) => run.windowTitles.push(title),
    close: () => (run.closed = true),
    fault: ({ what }) => run.faults.push(what),
  };
  const answers = new Set(['answer', 'navigationDecision', 'permissionAnswer', 'downloadDecision', 'contextMenuShown']);

  const display = await startXvfb({ screen: '1600x1000x24' });
  run.xvfb = display;
  const censusFile = join(work, 'census.json');
  const programEnv = {
    ...process.env,
    ...wineEnv,
    ...env,
    DISPLAY: display.display,
    QUARN_STANDIN_PORT: String(run.port),
    QUARN_STANDIN_CENSUS: windowsPath(censusFile),
  };
  // ShellExecuteExW hands an address to Wine's winebrowser, which runs the first program of its
  // "Browsers" list: here one that records the address instead of opening it.
  const openedFile = join(work, 'opened.txt');
  const recorder = join(work, 'browser.sh');
  writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$@" >>'${openedFile}'\n`);
  chmodSync(recorder, 0o755);
  await run_('wine', ['reg', 'add', 'HKCU\\Software\\Wine\\WineBrowser', '/v', 'Browsers', '/d', recorder, '/f'], {
    env: programEnv,
  });
  await recordOpenedVideos(programEnv);
  if (ownDownloads || downloads) {
    // A Downloads folder of the run's own, or the one given. The prefix's Downloads known folder is
    // %QUARN_TEST_DOWNLOADS% (scripts/build-windows.sh), which Windows expands from the environment
    // of the program that asks: the program's own environment points it here, and nothing in the
    // prefix changes.
    run.downloads = downloads ?? join(work, 'Downloads');
    if (!downloads) mkdirSync(run.downloads);
    programEnv.QUARN_TEST_DOWNLOADS = windowsPath(run.downloads);
  }
  run.opened = () => (existsSync(openedFile) ? readFileSync(openedFile, 'utf8').split('\n').filter(Boolean) : []);
  run.shownFolders = () => explorerWindows(programEnv).map(({ folder }) => folder);

  // The program runs under a launcher that writes down its exit status, which the virtual desktop
  // does not pass on.
  const statusFile = join(work, 'exit-status.txt');
  const launcher = windowsPath(join(programDir, 'exit_status.exe'));
  const desktop = `/desktop=quarn-standin-${process.pid}-${run.port},1600x1000`;
  run.answerQuestion = (title, button) => answerQuestion({ windowsBuild, desktop, env: programEnv, work, title, button });
  const child = spawn('wine', ['explorer', desktop, launcher, windowsPath(statusFile), windowsPath(program)], {
    env: programEnv,
    stdio: ['ignore', 'inherit', 'inherit'],
  });
  run.child = child;
  const ended = new Promise((resolve) => child.once('exit', resolve));
  await Promise.race([
    connected,
    ended.then(() => Promise.reject(new Error('the program ended before it reached the stand-in'))),
  ]);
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

  // The page's renderer process is killed, as a crash or the system would end it. It is Chromium's
  // process for the page (this Node process started Chromium), found by its command line.
  run.killPage = () => {
    const renderers = processTree(process.pid).filter((pid) => {
      try {
        return readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer');
      } catch {
        return false;
      }
    });
    for (const pid of renderers) process.kill(pid, 'SIGKILL');
    return renderers.length;
  };

  run.census = () => (existsSync(censusFile) ? JSON.parse(readFileSync(censusFile, 'utf8')) : null);
  /** Waits for the program to end; its exit status. */
  run.exited = async ({ timeout = 20000 } = {}) => {
    await waitFor(() => existsSync(statusFile), { timeout, what: "the program's exit status" });
    return Number(readFileSync(statusFile, 'utf8').trim());
  };
  /** Waits for the program to end by itself (its window closed); the census it left. */
  run.ended = async ({ timeout = 20000 } = {}) => {
    await waitFor(() => existsSync(censusFile), { timeout, what: 'the program to end' });
    return run.census();
  };
  /** Ends the program if it still runs, and everything this started. */
  run.stop = async () => {
    if (!existsSync(censusFile)) {
      // Ctrl+W through the page: the program's own close path.
      await run.page.keyboard.press('Control+KeyW').catch(() => {});
      await waitFor(() => existsSync(censusFile), { timeout: 15000, what: 'the program to end' }).catch(() => {});
    }
    const census = run.census();
    // The launcher writes the status just after the program has gone.
    run.status = await run.exited({ timeout: 5000 }).catch(() => null);
    await forgetOpenedVideos(programEnv).catch(() => {});
    // The program's virtual desktop goes too, with a folder Wine's explorer keeps open in it.
    await endRunProcesses(programEnv).catch(() => {});
    await context.close().catch(() => {});
    await display.stop();
    rmSync(profile, { recursive: true, force: true });
    rmSync(work, { recursive: true, force: true });
    return census;
  };
  await waitFor(
    () =>
      run.closed ||
      run.page
        .evaluate(() => document.readyState === 'complete' && location.origin)
        .catch(() => false)
        .then((o) => o === PAGE_ORIGIN),
    {
      timeout: 30000,
      what: 'the page to load',
    },
  );
  return run;
}

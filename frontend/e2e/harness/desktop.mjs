// Desktop sessions of the real program for end-to-end tests: Xvfb, a private D-Bus, a temporary
// HOME with XDG folders, WebKitWebDriver driving `zolt-quarn --automation`, plain WebDriver HTTP.
//
//   import { startDesktop, startDevservice, buildDir } from '../harness/desktop.mjs';
//   const service = await startDevservice();                   // the build's port: needs ctest RESOURCE_LOCK devservice_port
//   const app = await startDesktop();                          // window open, page loaded
//   await app.execute('return document.title');                // a function body; arguments[i] available
//   await app.executeAsync('arguments[0](42)');               // the last argument is the callback
//   await app.invoke('http_json', { method: 'GET', path: '/api/auth/me' });  // {ok, value} or {ok:false, error}
//   await app.click(await app.find('button.primary'));         // also findAll, text, type, waitFor
//   await app.screenshot('/tmp/shot.png');
//   await app.quit(); await service.stop();
// Also: launchProgram() (the program alone under Xvfb, no WebDriver), makeHome() / registerUrlRecorder()
// (a temporary HOME whose default URL handler records what it is given), treePssKib(pid) (and
// processTree(pid), processPssKib(pid) for one process), webProcessPid(programPid), waitFor().
// Under WebDriver, WebKit itself grants camera requests; pass args: ['--test-mock-capture'] for a
// fake camera and microphone.
//
// Every helper process is ended by quit()/stop(), and when the Node process exits.
import { spawn, execFile } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, rmSync, readFileSync, readdirSync, chmodSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { buildDir, devservicePort } from './build_settings.mjs';

const run = promisify(execFile);

export { buildDir, devservicePort, serviceOrigin } from './build_settings.mjs';
export const programPath = (dir = buildDir) => join(dir, 'bin', 'zolt-quarn');

const children = new Set();
process.on('exit', () => {
  for (const child of children) child.kill('SIGKILL');
});

function track(child) {
  children.add(child);
  child.on('exit', () => children.delete(child));
  return child;
}

function stopChild(child, signal = 'SIGTERM') {
  if (!child || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((done) => {
    const force = setTimeout(() => child.kill('SIGKILL'), 5000);
    child.once('exit', () => {
      clearTimeout(force);
      done();
    });
    child.kill(signal);
  });
}

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/** Whether startDesktop gives sessions of the Windows program (the Windows build's run of a suite). */
export const windowsRun = Boolean(process.env.QUARN_WINDOWS_BUILD);

/**
 * The page script of a bridge call, for a session's executeAsync: its arguments are the command,
 * its arguments and the callback, which is given { ok: true, value } or { ok: false, error, type }.
 */
export const INVOKE_SCRIPT = `const [command, args, done] = arguments;
   window.__ZOLT_QUARN__.invoke(command, args).then(
     (value) => done({ ok: true, value }),
     (error) => done({ ok: false, error, type: typeof error }));`;

/** Waits until `check` returns a truthy value (returned), polling every `interval` ms. */
export async function waitFor(check, { timeout = 15000, interval = 50, what = 'condition' } = {}) {
  const end = Date.now() + timeout;
  let lastError;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}${lastError ? `: ${lastError.message}` : ''}`);
    await sleep(interval);
  }
}

/** A TCP port that was free a moment ago. */
export function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

// Resolves with the first stdout line matching `pattern` (its match), rejects when the process ends first.
function awaitLine(child, pattern, what, timeout = 20000) {
  return new Promise((done, fail) => {
    let text = '';
    const timer = setTimeout(() => fail(new Error(`${what}: no "${pattern}" within ${timeout} ms:\n${text}`)), timeout);
    const onData = (chunk) => {
      text += chunk;
      const match = text.match(pattern);
      if (match) {
        clearTimeout(timer);
        child.stdout.off('data', onData);
        child.stdout.resume();
        done(match);
      }
    };
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', onData);
    child.once('exit', (code) => {
      clearTimeout(timer);
      fail(new Error(`${what} ended (${code}) before it was ready:\n${text}`));
    });
  });
}

/** An Xvfb server on a free display: { display, stop() }. */
export async function startXvfb({ screen = '1920x1080x24' } = {}) {
  const child = track(
    spawn('Xvfb', ['-displayfd', '3', '-screen', '0', screen, '-nolisten', 'tcp', '-noreset'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    }),
  );
  const number = await new Promise((done, fail) => {
    let text = '';
    child.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) done(text.trim());
    });
    child.once('exit', (code) => fail(new Error(`Xvfb ended with ${code}`)));
  });
  return { display: `:${number}`, process: child, stop: () => stopChild(child) };
}

/** A private session bus: { address, stop() }. */
export async function startDbus() {
  const child = track(
    spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'ignore'] }),
  );
  const [address] = await awaitLine(child, /^\S+$/m, 'dbus-daemon');
  return { address: address.trim(), process: child, stop: () => stopChild(child) };
}

/**
 * A temporary home: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and a
 * Downloads folder named in user-dirs.dirs. { root, env, downloads, remove() }.
 */
export function makeHome(prefix = 'quarn-desktop-') {
  const root = mkdtempSync(join(tmpdir(), prefix));
  const env = {
    HOME: join(root, 'home'),
    XDG_CONFIG_HOME: join(root, 'config'),
    XDG_DATA_HOME: join(root, 'data'),
    XDG_CACHE_HOME: join(root, 'cache'),
    XDG_RUNTIME_DIR: join(root, 'runtime'),
  };
  for (const dir of Object.values(env)) mkdirSync(dir, { recursive: true });
  chmodSync(env.XDG_RUNTIME_DIR, 0o700);
  const downloads = join(env.HOME, 'Downloads');
  mkdirSync(downloads);
  writeFileSync(join(env.XDG_CONFIG_HOME, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  return { root, env, downloads, remove: () => rmSync(root, { recursive: true, force: true }) };
}

/**
 * Registers a desktop-file handler for URL schemes in `home` (its XDG_DATA_HOME / mimeapps.list)
 * that appends every address it is given to a file. Returns { opened() } listing those addresses.
 */
export function registerUrlRecorder(home, schemes = ['http', 'https', 'mailto', 'tel']) {
  return registerOpenRecorder(
    home,
    schemes.map((s) => `x-scheme-handler/${s}`),
  );
}

/**
 * The default application for the content `types` (e.g. 'video/mp4') in `home`: it appends every
 * address or file it is given to a file. Returns { opened() } listing them. One recorder a home.
 */
export function registerOpenRecorder(home, types) {
  const log = join(home.root, 'opened-urls.txt');
  const script = join(home.root, 'record-url.sh');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`, { mode: 0o755 });
  const apps = join(home.env.XDG_DATA_HOME, 'applications');
  mkdirSync(apps, { recursive: true });
  writeFileSync(
    join(apps, 'quarn-url-recorder.desktop'),
    `[Desktop Entry]\nType=Application\nName=URL recorder\nExec=${script} %u\nMimeType=${types.join(';')};\nNoDisplay=true\n`,
  );
  writeFileSync(
    join(home.env.XDG_CONFIG_HOME, 'mimeapps.list'),
    `[Default Applications]\n${types.map((t) => `${t}=quarn-url-recorder.desktop`).join('\n')}\n`,
  );
  return {
    opened: () => {
      try {
        return readFileSync(log, 'utf8').split('\n').filter(Boolean);
      } catch {
        return [];
      }
    },
  };
}

/**
 * The stand-in service: <build>/bin/quarn-devservice, on `port`: by default the one the build's
 * program talks to (QUARN_DEVSERVICE_PORT); 0 picks a free one. A fixed port that another run holds
 * is waited for, up to `portWaitMs`. { origin, port, url(path), stop() }.
 */
export async function startDevservice({
  dir = buildDir,
  port = devservicePort(dir),
  testControls = true,
  frontend,
  args = [],
  portWaitMs = 120000,
} = {}) {
  const argv = ['--port', String(port), ...(testControls ? ['--test-controls'] : []), ...args];
  if (frontend) argv.push('--frontend', frontend);
  const giveUp = Date.now() + portWaitMs;
  for (;;) {
    const child = track(spawn(join(dir, 'bin', 'quarn-devservice'), argv, { stdio: ['ignore', 'pipe', 'pipe'] }));
    let errors = '';
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (chunk) => (errors += chunk));
    try {
      const [, origin] = await awaitLine(child, /listening on (http:\/\/[^\s/]+)/, 'quarn-devservice');
      child.stderr.pipe(process.stderr);
      return {
        origin,
        port: Number(new URL(origin).port),
        process: child,
        url: (path) => origin + path,
        stop: () => stopChild(child),
      };
    } catch (error) {
      if (port === 0 || !/Cannot listen/.test(errors) || Date.now() > giveUp)
        throw new Error(`${error.message}${errors}`, { cause: error });
      await sleep(500);
    }
  }
}

/** Runs xdotool (or another X client) against `display`; resolves with its trimmed stdout. */
export async function xClient(display, command, args) {
  const { stdout } = await run(command, args, { env: { ...process.env, DISPLAY: display }, timeout: 10000 });
  return stdout.trim();
}

/** Proportional set size, in KiB, of `pid` alone; 0 once it is gone. */
export function processPssKib(pid) {
  try {
    const match = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
    return match ? Number(match[1]) : 0;
  } catch {
    return 0; // gone meanwhile
  }
}

/** The ids of `pid` and every process below it. */
export function processTree(pid) {
  const all = readdirSync('/proc').filter((name) => /^\d+$/.test(name));
  const parent = new Map();
  for (const name of all) {
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parent.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const tree = new Set([pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [child, ppid] of parent) {
      if (tree.has(ppid) && !tree.has(child)) {
        tree.add(child);
        grew = true;
      }
    }
  }
  return [...tree];
}

/** Whether `pid` is a WebKit web process: the kernel keeps 15 characters of a command's name. */
export function isWebProcess(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim() === 'WebKitWebProces';
  } catch {
    return false; // gone meanwhile
  }
}

/**
 * The web process below `programPid`, or undefined while there is none. It runs under the sandbox's
 * bubblewrap processes, so it is a grandchild rather than a child.
 */
export function webProcessPid(programPid) {
  return processTree(programPid).find(isWebProcess);
}

/** Proportional set size, in KiB, of `pid` and every process below it. */
export function treePssKib(pid) {
  return processTree(pid).reduce((total, member) => total + processPssKib(member), 0);
}

function childPids(pid) {
  try {
    return readdirSync(`/proc/${pid}/task`).flatMap((task) =>
      readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').split(' ').filter(Boolean).map(Number),
    );
  } catch {
    return [];
  }
}

function alive(pid) {
  try {
    process.kill(pid, 0);
    return !readFileSync(`/proc/${pid}/stat`, 'utf8').match(/\) Z /);
  } catch {
    return false;
  }
}

/** The environment a session's processes run in: the display, the bus and the temporary home. */
function sessionEnv(xvfb, bus, home, extra) {
  const env = { ...process.env, ...home.env, DISPLAY: xvfb.display, DBUS_SESSION_BUS_ADDRESS: bus.address, ...extra };
  delete env.WAYLAND_DISPLAY;
  return env;
}

/** The program on its own (no WebDriver) under a fresh Xvfb: { process, display, home, env, stop() }. */
export async function launchProgram({ dir = buildDir, args = [], env = {} } = {}) {
  const xvfb = await startXvfb();
  const bus = await startDbus();
  const home = makeHome();
  const fullEnv = sessionEnv(xvfb, bus, home, env);
  const child = track(spawn(programPath(dir), args, { env: fullEnv, stdio: ['ignore', 'pipe', 'pipe'] }));
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  return {
    process: child,
    display: xvfb.display,
    home,
    env: fullEnv,
    output: () => output,
    exited: () => new Promise((done) => (child.exitCode !== null ? done(child.exitCode) : child.once('exit', done))),
    x: (command, ...xargs) => xClient(xvfb.display, command, xargs),
    stop: async () => {
      await stopChild(child);
      await bus.stop();
      await xvfb.stop();
      home.remove();
    },
  };
}

class WebDriverError extends Error {}

/**
 * The program under WebKitWebDriver. Options: binary (another program taking --automation), args (extra
 * program flags), env (extra environment), home (a makeHome() result to reuse; prepared before the
 * program starts), waitForLoad (default true), beforeProgram (an async function given the session's
 * environment, run once the display and the bus are up and before the program starts: for services
 * the program should find on the bus).
 */
export async function startDesktop({
  dir = buildDir,
  binary = programPath(dir),
  args = [],
  env = {},
  home,
  waitForLoad = true,
  beforeProgram,
} = {}) {
  // The Windows build's run of the same suites: its program under Wine on the stand-in engine.
  if (windowsRun) {
    const { startWindowsDesktop } = await import('./webview2/desktop.mjs');
    return startWindowsDesktop({ env, args, home });
  }
  const xvfb = await startXvfb();
  const bus = await startDbus();
  const ownHome = !home;
  home = home || makeHome();
  const fullEnv = sessionEnv(xvfb, bus, home, env);
  await beforeProgram?.(fullEnv);
  const port = await freePort();
  const driver = track(spawn('WebKitWebDriver', [`--port=${port}`], { env: fullEnv, stdio: ['ignore', 'ignore', 'inherit'] }));
  const base = `http://127.0.0.1:${port}`;
  const desktop = new Desktop({ base, driver, xvfb, bus, home, ownHome, env: fullEnv });
  try {
    await waitFor(() => fetch(`${base}/status`).then((r) => r.ok), { what: 'WebKitWebDriver' });
    desktop.requestedAt = Date.now(); // the program is spawned by this request
    const created = await desktop.command('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] },
        },
      },
    });
    desktop.sessionId = created.sessionId;
    await desktop.command('POST', desktop.path('/timeouts'), { script: 120000, implicit: 0 });
    if (waitForLoad) await desktop.waitFor('return document.readyState === "complete"', { what: 'the page to load' });
  } catch (error) {
    await desktop.quit();
    throw error;
  }
  return desktop;
}

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

export class Desktop {
  constructor({ base, driver, xvfb, bus, home, ownHome, env }) {
    Object.assign(this, { base, driver, xvfb, bus, home, ownHome, env });
    this.display = xvfb.display;
    this.sessionId = null;
    this.requestedAt = 0; // Date.now() when the session (and so the program) was requested
  }

  path(suffix = '') {
    return `/session/${this.sessionId}${suffix}`;
  }

  /** A path here as the program writes it (the Windows session names it through Wine). */
  platformPath(path) {
    return path;
  }

  /** One WebDriver call; resolves with `value`, throws with the driver's message. */
  async command(method, path, body) {
    const response = await fetch(this.base + path, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const reply = await response.json();
    if (!response.ok) {
      const { error, message } = reply.value || {};
      throw new WebDriverError(`${method} ${path}: ${error}: ${message}`);
    }
    return reply.value;
  }

  /** Runs a function body in the page; `return` gives the value. */
  execute(script, ...args) {
    return this.command('POST', this.path('/execute/sync'), { script, args });
  }

  /** Runs a function body in the page whose last argument is the callback to call with the value. */
  executeAsync(script, ...args) {
    return this.command('POST', this.path('/execute/async'), { script, args });
  }

  /** Calls a command over the program's bridge: { ok: true, value } or { ok: false, error }. */
  invoke(command, args) {
    return this.executeAsync(INVOKE_SCRIPT, command, args);
  }

  /** Polls a page script until it returns a truthy value. */
  waitFor(script, options = {}) {
    return waitFor(() => this.execute(script), options);
  }

  async find(selector) {
    return this.command('POST', this.path('/element'), { using: 'css selector', value: selector });
  }

  async findAll(selector) {
    return this.command('POST', this.path('/elements'), { using: 'css selector', value: selector });
  }

  click(element) {
    return this.command('POST', this.path(`/element/${element[ELEMENT]}/click`), {});
  }

  text(element) {
    return this.command('GET', this.path(`/element/${element[ELEMENT]}/text`));
  }

  type(element, text) {
    return this.command('POST', this.path(`/element/${element[ELEMENT]}/value`), { text });
  }

  /**
   * Saves a PNG of the program's window to `file` (and returns its bytes). Taken from the X server:
   * WebDriver's own screenshot never answers when the view draws without GL compositing.
   */
  async screenshot(file) {
    const geometry = await this.x('xdotool', 'getwindowgeometry', '--shell', await this.windowId());
    const { X, Y, WIDTH, HEIGHT } = Object.fromEntries(geometry.split('\n').map((line) => line.split('=')));
    const { stdout } = await run(
      'ffmpeg',
      [
        '-loglevel',
        'error',
        '-f',
        'x11grab',
        '-draw_mouse',
        '0',
        '-video_size',
        `${WIDTH}x${HEIGHT}`,
        '-i',
        `${this.display}+${X},${Y}`,
        '-frames:v',
        '1',
        '-f',
        'image2',
        '-c:v',
        'png',
        'pipe:1',
      ],
      { encoding: 'buffer', maxBuffer: 64 << 20, timeout: 20000 },
    );
    if (file) writeFileSync(file, stdout);
    return stdout;
  }

  /** Runs an X client (xdotool, xwininfo, xprop) on the session's display. */
  x(command, ...args) {
    return xClient(this.display, command, args);
  }

  /** The X window id of the program's window, titled "ZOLT Quarn" (while work runs, "… — ZOLT Quarn"). */
  async windowId() {
    this.window ??= await waitFor(
      async () => (await this.x('xdotool', 'search', '--onlyvisible', '--name', '(^| — )ZOLT Quarn$')).split('\n')[0],
      { what: 'the window' },
    );
    return this.window;
  }

  /** The program's process id (WebKitWebDriver's child). */
  programPid() {
    return childPids(this.driver.pid)[0];
  }

  /** Ends the session (which closes the window) and everything the session started. */
  async quit() {
    const program = this.sessionId ? this.programPid() : undefined;
    if (this.sessionId) {
      await this.command('DELETE', this.path()).catch(() => {});
      this.sessionId = null;
    }
    await stopChild(this.driver);
    if (program)
      await waitFor(() => !alive(program), { timeout: 5000, what: 'the program to end' }).catch(() =>
        process.kill(program, 'SIGKILL'),
      );
    await this.bus.stop();
    await this.xvfb.stop();
    if (this.ownHome) this.home.remove();
  }
}

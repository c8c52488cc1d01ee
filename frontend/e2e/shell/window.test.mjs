// The window "main" as the X server sees it, second starts, closing, and the stop messages.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFile } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { connect } from 'node:net';
import { readFileSync, readlinkSync, readdirSync } from 'node:fs';

import { buildDir, freePort, launchProgram, processTree, programPath, waitFor } from '../harness/desktop.mjs';

const run = promisify(execFile);
let program;

// The ids of the visible "ZOLT Quarn" windows; null while there is none.
const visibleWindows = async () => {
  const found = await program.x('xdotool', 'search', '--onlyvisible', '--name', '^ZOLT Quarn$').catch(() => '');
  const ids = found.split('\n').filter(Boolean);
  return ids.length ? ids : null;
};

before(async () => {
  program = await launchProgram();
});

after(async () => {
  await program?.stop();
});

describe('the main window', () => {
  test('opens at 1180x780 with a 960x640 minimum, titled, classed and with an icon', async () => {
    const [id] = await waitFor(visibleWindows, { what: 'the window' });
    const info = await program.x('xwininfo', '-id', id);
    assert.match(info, /Width: 1180\n/);
    assert.match(info, /Height: 780\n/);
    const props = await program.x('xprop', '-id', id, 'WM_NORMAL_HINTS', 'WM_CLASS', 'WM_NAME', 'WM_WINDOW_ROLE', '_NET_WM_ICON');
    assert.match(props, /program specified minimum size: 960 by 640/);
    assert.doesNotMatch(props, /maximum size/);
    assert.match(props, /WM_CLASS\(STRING\) = "com\.zoltquarn\.Desktop", "com\.zoltquarn\.Desktop"/);
    assert.match(props, /WM_NAME\(\w+\) = "ZOLT Quarn"/);
    assert.match(props, /WM_WINDOW_ROLE\(STRING\) = "main"/);
    assert.match(props, /Icon \(48 x 48\)/);
  });

  test('a second start opens a second, independent window; closing one ends only its process', async () => {
    const second = spawn(programPath(), [], { env: program.env, stdio: 'ignore' });
    try {
      const windows = await waitFor(
        async () => {
          const list = await visibleWindows();
          return list?.length === 2 && list;
        },
        { what: 'two windows' },
      );
      const pids = await Promise.all(windows.map((id) => program.x('xdotool', 'getwindowpid', id)));
      const secondWindow = windows[pids.indexOf(String(second.pid))];
      assert.ok(secondWindow, `no window of the second process among ${pids}`);

      const ended = new Promise((done) => second.once('exit', (code, signal) => done({ code, signal })));
      await run(join(buildDir, 'bin', 'shell_x_close_window'), [secondWindow], { env: program.env });
      assert.deepEqual(await ended, { code: 0, signal: null });
      assert.equal(program.process.exitCode, null, 'the first program must keep running');
      // A search that meets a window as it is destroyed can fail, so the count is awaited.
      await waitFor(async () => (await visibleWindows())?.length === 1, { what: 'the first window alone' });
    } finally {
      second.kill('SIGKILL');
    }
  });

  test('closing the last window ends the process', async () => {
    const [id] = await waitFor(visibleWindows, { what: 'the remaining window' });
    await run(join(buildDir, 'bin', 'shell_x_close_window'), [id], { env: program.env });
    assert.equal(await program.exited(), 0);
  });
});

// Whether anything accepts a connection on the loopback port.
const listening = (port) =>
  new Promise((done) => {
    const socket = connect(port, '127.0.0.1');
    socket.once('connect', () => socket.destroy() || done(true));
    socket.once('error', () => done(false));
  });

describe('the inspector variables', () => {
  test('open no inspector port, over HTTP or otherwise', async () => {
    const ports = { WEBKIT_INSPECTOR_HTTP_SERVER: await freePort(), WEBKIT_INSPECTOR_SERVER: await freePort() };
    const env = Object.fromEntries(Object.entries(ports).map(([name, port]) => [name, `127.0.0.1:${port}`]));
    const inspected = await launchProgram({ env });
    try {
      await waitFor(
        async () => (await inspected.x('xdotool', 'search', '--onlyvisible', '--name', '^ZOLT Quarn$').catch(() => '')) !== '',
        { what: 'the window' },
      );
      for (const [name, port] of Object.entries(ports)) assert.equal(await listening(port), false, name);
    } finally {
      await inspected.stop();
    }
  });
});

// One field of /proc/PID/status, or null once the process is gone.
const statusField = (pid, name) => {
  try {
    return readFileSync(`/proc/${pid}/status`, 'utf8').match(new RegExp(`^${name}:\\s*(.*)$`, 'm'))?.[1] ?? null;
  } catch {
    return null;
  }
};
const namespace = (pid, kind) => readlinkSync(`/proc/${pid}/ns/${kind}`);
const executable = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0];
  } catch {
    return '';
  }
};

describe('the web process', () => {
  let sandboxed;
  let web;

  before(async () => {
    sandboxed = await launchProgram();
    web = await waitFor(() => processTree(sandboxed.process.pid).find((pid) => executable(pid).endsWith('/WebKitWebProcess')), {
      what: 'the web process',
    });
  });

  after(async () => {
    await sandboxed?.stop();
  });

  test('runs confined: no new privileges, a system call filter, its own process, network and mount namespaces', () => {
    const own = sandboxed.process.pid;
    assert.deepEqual(
      { noNewPrivs: statusField(web, 'NoNewPrivs'), seccomp: statusField(web, 'Seccomp') },
      { noNewPrivs: '1', seccomp: '2' },
    );
    for (const kind of ['pid', 'net', 'mnt']) assert.notEqual(namespace(web, kind), namespace(own, kind), kind);
  });

  test("sees none of the user's files: no home and no Downloads, only its own profile folder", () => {
    const seen = (path) => {
      try {
        return readdirSync(`/proc/${web}/root${path}`);
      } catch (error) {
        return error.code;
      }
    };
    const { env, downloads } = sandboxed.home;
    assert.equal(seen(env.HOME), 'ENOENT');
    assert.equal(seen(downloads), 'ENOENT');
    assert.deepEqual(seen(env.XDG_DATA_HOME), ['zolt-quarn']);
  });
});

describe('the command line', () => {
  test('--version prints the product and version without a display', async () => {
    const { stdout } = await run(programPath(), ['--version'], { env: { PATH: process.env.PATH } });
    assert.equal(stdout, 'ZOLT Quarn 1.0.4\n');
  });

  test('without a display it says so and stops', async () => {
    const outcome = await run(programPath(), [], { env: { PATH: process.env.PATH, HOME: '/nonexistent' } }).catch((e) => e);
    assert.equal(outcome.code, 1);
    assert.match(outcome.stderr, /needs a graphical desktop/);
    assert.match(outcome.stderr, /^error while running ZOLT Quarn: cannot open display$/m);
  });

  test('an unknown flag is refused', async () => {
    const outcome = await run(programPath(), ['--no-such-flag'], { env: { PATH: process.env.PATH } }).catch((e) => e);
    assert.notEqual(outcome.code ?? 0, 0);
    assert.match(outcome.stderr, /no-such-flag/);
  });
});

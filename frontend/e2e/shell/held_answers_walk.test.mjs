// A walk through every screen of the real window in which each step ends on an answer the stand-in
// service holds, beside busy loops: a TikTok and a YouTube download whose first status answer comes
// after its 12 s deadline, a TikTok Finder search whose first report comes after its 15 s deadline
// (the page then says so), and Transform Studio's preparation whose answer is held 12 s while one of
// its status requests runs past its 8 s deadline. The window once died at the last step, inside the
// bridge's late reply.
//
// The suite walks once beside four busy loops; by hand, the walk as it was reported:
//   QUARN_WALK_RUNS=20 QUARN_WALK_LOOPS=6 node --test frontend/e2e/shell/held_answers_walk.test.mjs
// QUARN_WALK_GDB=1 runs the program under gdb and prints the main thread's stack if it dies.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmodSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { makeHome, programPath, startDesktop, startDevservice } from '../harness/desktop.mjs';
import { shownField, windowSteps } from '../steps.mjs';
import { click, seeText, typeInto } from '../studio/desktopStudio.mjs';

const runs = Number(process.env.QUARN_WALK_RUNS ?? 1);
const loops = Number(process.env.QUARN_WALK_LOOPS ?? 4);
const underGdb = process.env.QUARN_WALK_GDB === '1';
const tooLong = 'ZOLT Quarn took too long to answer. Retry.';

let service;
const busy = [];

before(async () => {
  service = await startDevservice();
  for (let i = 0; i < loops; i++) busy.push(spawn('sh', ['-c', 'while :; do :; done'], { stdio: 'ignore' }));
});

after(async () => {
  for (const loop of busy) loop.kill('SIGKILL');
  await service?.stop();
});

async function control(method, route, body) {
  const response = await fetch(service.url(route), {
    method,
    headers: body ? { 'content-type': 'application/json' } : {},
    body: body ? JSON.stringify(body) : undefined,
  });
  assert.ok(response.ok, `${method} ${route}: ${response.status}`);
}

// The next matching request waits `delayMs`, then is answered as usual.
const hold = (path, delayMs, method = '') => control('POST', '/__test/faults', { path, method, delayMs, times: 1 });

const alive = (pid) => {
  try {
    return !/\) Z /.test(readFileSync(`/proc/${pid}/stat`, 'utf8'));
  } catch {
    return false;
  }
};

// A program that runs the window under gdb and writes the stack of a crash next to it. JavaScriptCore
// stops its threads for garbage collection with SIGUSR1, which gdb must pass on unremarked.
function gdbWrapper(home) {
  const wrapper = join(home.root, 'zolt-quarn-under-gdb');
  const stacks = join(home.root, 'crash-stack.txt');
  writeFileSync(
    wrapper,
    `#!/bin/sh\nexec gdb -q -batch -ex 'handle SIGPIPE SIGUSR1 SIGUSR2 nostop noprint pass' -ex run -ex 'bt 40' --args '${programPath()}' "$@" > '${stacks}' 2>&1\n`,
  );
  chmodSync(wrapper, 0o755);
  return {
    wrapper,
    stack: () =>
      readFileSync(stacks, 'utf8')
        .split('\n')
        .filter((line) => /^#\d|received signal/.test(line))
        .join('\n'),
  };
}

/** The shown screen's outcome banner once one appears, or once its text includes `text`. */
function banner(app, text) {
  return app.waitFor(
    `const banner = document.querySelector(".screen:not([hidden]) .banner.ok, .screen:not([hidden]) .banner.error");
     const text = banner && banner.textContent;
     return text && text.includes(${JSON.stringify(text)}) && text;`,
    { timeout: 120_000, interval: 250, what: `"${text}" on the screen` },
  );
}

/** A TikTok or YouTube download whose first status answer (at `statusPath`) is held 13 s, ending saved. */
const heldDownload = ({ site, statusPath, link, notice = false }) => ({
  name: `a ${site} download whose first status answer is held 13 s`,
  run: async (app) => {
    const steps = windowSteps(app);
    await hold(statusPath, 13_000, 'GET');
    await steps.openScreen(`${site} Downloader`);
    await steps.fill(`${site} link`, link);
    if (notice) await app.click(await shownField(app, 'I accept the legal notice'));
    await steps.press('Download');
    await banner(app, 'Saved ');
  },
});

/** A search typed into the finder's query field (`field`) and started with its button. */
async function search(app, { screen, field, query, button }) {
  const steps = windowSteps(app);
  await steps.openScreen(screen);
  await steps.fill(field, query);
  await steps.press(button);
}

// Each step leaves the page waiting on a held answer, and ends on what the page then shows.
const steps = [
  heldDownload({ site: 'TikTok', statusPath: '/api/download/speed/*', link: 'https://www.tiktok.com/@demo/video/7311' }),
  heldDownload({ site: 'YouTube', statusPath: '/api/archive/status/*', link: 'https://youtu.be/walk-held', notice: true }),
  {
    name: 'a TikTok Finder search whose first report is held 16 s',
    run: async (app) => {
      await hold('/api/v1/discovery/runs/*', 16_000, 'GET');
      await search(app, {
        screen: 'TikTok Finder',
        field: 'Who are you looking for?',
        query: 'cooking creators in Pakistan',
        button: 'Search TikTok',
      });
      assert.equal(await banner(app, tooLong), tooLong);
    },
  },
  {
    name: 'a YouTube Finder search',
    run: async (app) => {
      await search(app, { screen: 'YouTube Finder', field: 'Topic or channel', query: 'home cooks', button: 'Search YouTube' });
      await app.waitFor(`return document.querySelectorAll(".screen:not([hidden]) article.card").length > 0`, {
        timeout: 60_000,
        what: 'channel cards',
      });
    },
  },
  {
    name: "Transform Studio's preparation held 12 s, one status request past its 8 s deadline",
    run: async (app) => {
      await hold('/tfs/api/transform/prepare', 12_000, 'POST');
      await hold('/tfs/api/transform/jobs/*', 9_500, 'GET');
      await click(app, 'Transform Studio');
      await typeInto(app, 'input[placeholder="TikTok or YouTube link"]', 'https://youtu.be/walk-studio');
      await click(app, 'Prepare source');
      await seeText(app, 'The source video is ready. Record the reaction.', 60_000);
    },
  },
  {
    name: 'the account screen',
    run: async (app) => {
      await windowSteps(app).openScreen('Account');
      await seeText(app, 'Credits on this account');
    },
  },
];

for (let run = 1; run <= runs; run++) {
  describe(`walk ${run} of ${runs} through every screen on held answers`, () => {
    let app;
    let pid;
    let gdb;

    before(async () => {
      await control('POST', '/__test/reset');
      await control('POST', '/__test/speed', { factor: 10 });
      const home = makeHome();
      gdb = underGdb ? gdbWrapper(home) : undefined;
      app = await startDesktop({ home, ...(gdb ? { binary: gdb.wrapper } : {}) });
      pid = app.programPid();
      await windowSteps(app).signIn();
    });

    after(async () => {
      await app?.quit();
      app?.home.remove();
    });

    for (const step of steps) {
      it(step.name, async () => {
        try {
          await step.run(app);
        } finally {
          // Under gdb the debugger ends with the program, once it has written the stack.
          assert.ok(alive(pid), `the window died${gdb ? `:\n${gdb.stack()}` : ''}`);
        }
      });
    }

    it('answers a call once the walk is over', async () => {
      const reply = await app.invoke('http_json', { method: 'GET', path: '/api/credits' });
      assert.equal(reply.ok, true, JSON.stringify(reply));
      assert.equal(reply.value.status, 200);
    });
  });
}

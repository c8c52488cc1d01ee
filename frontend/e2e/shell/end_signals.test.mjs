// The program told to end by a signal, while a save streams and a reaction upload is open: it takes
// the way out that closing the window takes. Killed outright instead, its next start removes what
// it left, and nothing of the user's.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { makeHome, startDesktop, startDevservice, waitFor } from '../harness/desktop.mjs';

let service;

before(async () => {
  service = await startDevservice();
});

after(async () => {
  await service?.stop();
});

const names = (folder) => (existsSync(folder) ? readdirSync(folder).sort() : []);
const uploads = (home) => names(join(home.env.XDG_RUNTIME_DIR, 'zolt-quarn-desktop'));
const ended = (pid) => !existsSync(`/proc/${pid}`) || / Z /.test(readFileSync(`/proc/${pid}/stat`, 'utf8'));

// Starts the program in `home` with an upload open and a save streaming into Downloads; its pid.
async function busyProgram(home) {
  // The next file answer sends half its body and then stalls, as a download that stopped moving does.
  const installed = await fetch(service.url('/__test/faults'), {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ method: 'GET', path: '/api/archive/result/*', drop: 'stall-mid-body' }),
  });
  assert.equal(installed.ok, true);
  const app = await startDesktop({ home });
  const upload = await app.invoke('studio_upload_begin', {});
  assert.equal(upload.ok, true, JSON.stringify(upload));
  // Never answered: the program ends while the save waits for the rest of the body.
  let answered;
  app.invoke('save_download', { path: '/api/archive/result/term', filename: 'term.mp4' }).then(
    (answer) => (answered = answer),
    () => {},
  );
  await waitFor(
    () => {
      if (answered) throw new Error(`the save answered: ${JSON.stringify(answered)}`);
      return names(home.downloads).includes('term~quarn.part');
    },
    { what: 'the save streaming' },
  );
  assert.deepEqual(uploads(home), [upload.value]);
  return { app, pid: app.programPid() };
}

describe('ending the program', () => {
  for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    test(`${signal} removes the partial download and the open upload`, async () => {
      const home = makeHome();
      const { app, pid } = await busyProgram(home);
      try {
        process.kill(pid, signal);
        await waitFor(() => ended(pid), { what: 'the program to end' });
        assert.deepEqual(names(home.downloads), []);
        assert.deepEqual(uploads(home), []);
      } finally {
        await app.quit();
        home.remove();
      }
    });
  }

  test('after SIGKILL the next start removes what the killed run left, and nothing else', async () => {
    const home = makeHome();
    const { app, pid } = await busyProgram(home);
    let next;
    try {
      process.kill(pid, 'SIGKILL');
      await waitFor(() => ended(pid), { what: 'the program to end' });
      await app.quit();
      assert.deepEqual(names(home.downloads), ['term~quarn.part']);
      assert.equal(uploads(home).length, 1);
      const old = new Date(Date.now() - 5 * 60 * 1000);
      for (const name of ['report.part', 'term.part']) {
        writeFileSync(join(home.downloads, name), "the user's");
        utimesSync(join(home.downloads, name), old, old);
      }

      next = await startDesktop({ home });
      await waitFor(() => !names(home.downloads).includes('term~quarn.part') && uploads(home).length === 0, {
        what: 'the leftovers to go',
      });
      assert.deepEqual(names(home.downloads), ['report.part', 'term.part']);
    } finally {
      await next?.quit();
      home.remove();
    }
  });
});

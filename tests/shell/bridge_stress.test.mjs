// Late, overlapping and timed-out bridge calls in the real window, beside busy loops: each round
// holds one answer past the idle time after which WebKit replaces the JavaScript context its script
// messages use, lets another call run past its deadline, and sends a burst of calls while the held
// one waits. The window once crashed inside such a late reply.
//
// The suite runs two rounds; by hand, more (and more busy loops):
//   QUARN_BRIDGE_STRESS_ROUNDS=20 QUARN_BRIDGE_STRESS_LOOPS=6 node --test tests/shell/bridge_stress.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';

import { sleep, startDesktop, startDevservice, waitFor } from '../desktop/desktop.mjs';

const rounds = Number(process.env.QUARN_BRIDGE_STRESS_ROUNDS ?? 2);
const loops = Number(process.env.QUARN_BRIDGE_STRESS_LOOPS ?? 4);
// WebKit lets its script messages' context go after 10 s without use.
const heldMs = 12000;
const idleMs = 10800;
const deadlineMs = 3000;
const tooLong = 'ZOLT Quarn took too long to answer. Retry.';

let service;
let app;
const busy = [];

before(async () => {
  service = await startDevservice();
  app = await startDesktop();
  const fault = (body) =>
    fetch(service.url('/__test/faults'), {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ times: 100000, ...body }),
    });
  await fault({ path: '/api/stress/held/*', delayMs: heldMs });
  await fault({ path: '/api/stress/late/*', delayMs: deadlineMs + 2000 });
  for (let i = 0; i < loops; i++) busy.push(spawn('sh', ['-c', 'while :; do :; done'], { stdio: 'ignore' }));
});

after(async () => {
  for (const loop of busy) loop.kill('SIGKILL');
  await app?.quit();
  await service?.stop();
});

const alive = (pid) => {
  try {
    return !/\) Z /.test(readFileSync(`/proc/${pid}/stat`, 'utf8'));
  } catch {
    return false;
  }
};

// Starts a call in the page without waiting for it; its outcome lands in window.__stress[name].
let serial = 0;
async function start(kind, extra = {}) {
  const name = `${kind}-${serial++}`;
  await app.execute(
    `const [name, path, extra] = arguments;
     const outcomes = (window.__stress ??= {});
     outcomes[name] = null;
     window.__ZOLT_QUARN__.invoke('http_json', { method: 'GET', path, ...extra }).then(
       (value) => (outcomes[name] = { ok: true, status: value.status }),
       (error) => (outcomes[name] = { ok: false, error }));`,
    name,
    `/api/stress/${kind}/${name}`,
    extra,
  );
  return name;
}

test('late, overlapping and timed-out calls all answer, and the window lives', async () => {
  const pid = app.programPid();
  const expected = {};
  for (let round = 0; round < rounds; round++) {
    const began = Date.now();
    expected[await start('held')] = { ok: true, status: 404 };
    expected[await start('late', { timeoutMs: deadlineMs })] = { ok: false, error: tooLong };
    await sleep(idleMs - (Date.now() - began));
    for (let i = 0; i < 16; i++) expected[await start('quick')] = { ok: true, status: 404 };
    await sleep(heldMs + 500 - (Date.now() - began));
    for (let i = 0; i < 8; i++) expected[await start('quick')] = { ok: true, status: 404 };
    assert.ok(alive(pid), `the window died in round ${round + 1}`);
  }
  const outcomes = await app.waitFor(
    `const all = window.__stress; return Object.values(all).every((outcome) => outcome) && all;`,
    { timeout: heldMs * 2, what: 'every call to answer' },
  );
  assert.deepEqual(outcomes, expected);
  assert.ok(alive(pid), 'the window died');
});

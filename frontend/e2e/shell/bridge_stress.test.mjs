// Late, overlapping, timed-out and large bridge calls in the real window, beside busy loops. WebKit
// reads a reply in a JavaScript context it shares between script messages and replaces after 10 s
// without use, and the window once crashed inside a reply read in any other context than that one.
// So each round of the first test holds one answer until the context has been idle past that time,
// after a call has run past its deadline and a burst of calls has been answered, and then sends
// another burst; the second sends bursts of calls with large answers, whose strings filled WebKit's
// heap and string table fastest when the reply was read across contexts.
//
// The suite runs two rounds; by hand, more (and more busy loops):
//   QUARN_BRIDGE_STRESS_ROUNDS=20 QUARN_BRIDGE_STRESS_LOOPS=6 node --test frontend/e2e/shell/bridge_stress.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';

import { startDesktop, startDevservice } from '../harness/desktop.mjs';

const rounds = Number(process.env.QUARN_BRIDGE_STRESS_ROUNDS ?? 2);
const loops = Number(process.env.QUARN_BRIDGE_STRESS_LOOPS ?? 4);
// WebKit lets its script messages' context go after 10 s without use.
const heldMs = 12000;
const deadlineMs = 3000;
// A JSON answer of about 150 KB, and how many bursts of such answers to ask for.
const largeRows = Array.from({ length: 3000 }, (_, i) => ({ id: `row-${i}`, name: `Creator number ${i}`, note: 'x'.repeat(20) }));
const largeBursts = 10 * rounds;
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
  await fault({ path: '/api/stress/large/*', status: 200, body: { rows: largeRows } });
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

// A driver call that fails says first whether the window it drove died.
const orDied = (error) => {
  assert.ok(alive(app.programPid()), 'the window died');
  throw error;
};

// Starts a call in the page without waiting for it; its outcome lands in window.__stress[name].
let serial = 0;
async function start(kind, extra = {}) {
  const name = `${kind}-${serial++}`;
  await app
    .execute(
      `const [name, path, extra] = arguments;
     const outcomes = (window.__stress ??= {});
     outcomes[name] = null;
     window.__ZOLT_QUARN__.invoke('http_json', { method: 'GET', path, ...extra }).then(
       (value) => (outcomes[name] = { ok: true, status: value.status }),
       (error) => (outcomes[name] = { ok: false, error }));`,
      name,
      `/api/stress/${kind}/${name}`,
      extra,
    )
    .catch(orDied);
  return name;
}

test('late, overlapping and timed-out calls all answer, and the window lives', async () => {
  const pid = app.programPid();
  const expected = {};
  for (let round = 0; round < rounds; round++) {
    const late = await start('late', { timeoutMs: deadlineMs });
    expected[late] = { ok: false, error: tooLong };
    for (let i = 0; i < 16; i++) expected[await start('quick')] = { ok: true, status: 404 };
    await app
      .waitFor(`return window.__stress[${JSON.stringify(late)}]`, { timeout: deadlineMs * 3, what: 'the late call' })
      .catch(orDied);
    // Nothing else crosses the bridge until the held answer comes, past WebKit's idle time.
    const held = await start('held');
    expected[held] = { ok: true, status: 404 };
    await app
      .waitFor(`return window.__stress[${JSON.stringify(held)}]`, { timeout: heldMs * 2, interval: 1000, what: 'the held call' })
      .catch(orDied);
    for (let i = 0; i < 24; i++) expected[await start('quick')] = { ok: true, status: 404 };
    assert.ok(alive(pid), `the window died in round ${round + 1}`);
  }
  const outcomes = await app.waitFor(
    `const all = window.__stress; return Object.values(all).every((outcome) => outcome) && all;`,
    { timeout: heldMs * 2, what: 'every call to answer' },
  );
  assert.deepEqual(outcomes, expected);
  assert.ok(alive(pid), 'the window died');
});

test('bursts of large answers all arrive whole, and the window lives', async () => {
  const pid = app.programPid();
  for (let burst = 0; burst < largeBursts; burst++) {
    const answers = await app
      .executeAsync(
        `const [done] = arguments;
       const call = (path) =>
         window.__ZOLT_QUARN__.invoke('http_json', { method: 'GET', path }).then(
           (value) => (value.status === 200 ? value.body.rows.length : value.status),
           (error) => error,
         );
       const calls = [];
       for (let i = 0; i < 20; i++) calls.push(call('/api/stress/large/' + i), call('/api/stress/small/' + i));
       Promise.all(calls).then(done);`,
      )
      .catch((error) => error);
    assert.ok(alive(pid), `the window died in burst ${burst + 1}`);
    assert.deepEqual(answers, Array.from({ length: 20 }, () => [largeRows.length, 404]).flat(), `burst ${burst + 1}`);
  }
});

// Commands through the real bridge to the stand-in service on the build's origin, and
// reaction chunks through the bridge's byte path into the upload file.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { makeHome, serviceOrigin, startDesktop, startDevservice } from '../harness/desktop.mjs';

let service;
let app;
let home;

before(async () => {
  service = await startDevservice();
  home = makeHome();
  app = await startDesktop({ home });
});

after(async () => {
  await app?.quit();
  await service?.stop();
  home?.remove();
});

const received = async (path) =>
  (await (await fetch(service.url(`/__test/requests?path=${encodeURIComponent(path)}`))).json()).requests;

describe('http_json through the bridge', () => {
  test('signs in, then carries the session cookie, and answers with a ServiceResponse', async () => {
    const login = await app.invoke('http_json', {
      method: 'POST',
      path: '/api/auth/login',
      body: { identifier: 'demo', password: 'demo-password' },
      headers: null,
      timeoutMs: null,
    });
    assert.equal(login.ok, true, JSON.stringify(login));
    assert.deepEqual(Object.keys(login.value), ['status', 'body']);
    assert.equal(login.value.status, 200);

    const me = await app.invoke('http_json', { method: 'GET', path: '/api/auth/me' });
    assert.equal(me.ok, true, JSON.stringify(me));
    assert.equal(me.value.status, 200);
    assert.equal(me.value.body.user.username, 'demo');

    const [request] = (await received('/api/auth/me')).slice(-1);
    assert.match(request.headers.cookie ?? '', /=/);
    assert.equal(request.headers.origin, serviceOrigin());
  });

  test('passes a service failure through as a value, not a rejection', async () => {
    const answer = await app.invoke('http_json', {
      method: 'POST',
      path: '/api/auth/login',
      body: { identifier: 'demo', password: 'wrong-password' },
    });
    assert.equal(answer.ok, true);
    assert.equal(answer.value.status, 401);
    assert.equal(typeof answer.value.body, 'object');
  });
});

describe('reaction chunks', () => {
  test('arrive in the upload file byte for byte, in order', async () => {
    const begin = await app.invoke('studio_upload_begin', {});
    assert.equal(begin.ok, true, JSON.stringify(begin));
    const id = begin.value;
    // Every byte value, a full 32 KiB chunk, an empty chunk and an odd tail, first as arrays of
    // byte values, then as views into the middle of one larger buffer (only the view's bytes count).
    const sizes = [256, 32768, 0, 1696, 256, 32768, 0, 1696];
    const sent = await app.executeAsync(
      `const [id, sizes, done] = arguments;
       (async () => {
         let offset = 0;
         const whole = new Uint8Array(2 * 32768 + 4096);
         for (const [index, size] of sizes.entries()) {
           const values = Array.from({ length: size }, (_, i) => (offset + i * 7) % 256);
           offset += size;
           let chunk = values;
           if (index >= sizes.length / 2) {
             chunk = whole.subarray(1000, 1000 + size);
             chunk.set(values);
           }
           await window.__ZOLT_QUARN__.invoke('studio_upload_chunk', { id, chunk });
         }
         done({ ok: true });
       })().catch((error) => done({ ok: false, error, type: typeof error }));`,
      id,
      sizes,
    );
    assert.deepEqual(sent, { ok: true });
    const expected = [];
    let offset = 0;
    for (const size of sizes) {
      for (let i = 0; i < size; i++) expected.push((offset + i * 7) % 256);
      offset += size;
    }
    const file = readFileSync(join(home.env.XDG_RUNTIME_DIR, 'zolt-quarn-desktop', id));
    assert.equal(file.length, expected.length);
    assert.ok(file.equals(Buffer.from(expected)), 'the upload file holds other bytes');
  });
});

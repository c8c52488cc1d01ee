// The page on the program's own scheme, its policy, the bridge's refusals and the link-click rule,
// in the real program under Xvfb.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import { makeHome, registerUrlRecorder, serviceOrigin, startDesktop, waitFor } from '../harness/desktop.mjs';

const POLICY =
  `default-src 'self'; connect-src 'self' ${serviceOrigin()} zolt-quarn://app; ` +
  "img-src 'self' data: https: blob:; media-src 'self' blob: mediastream:; style-src 'self' 'unsafe-inline'";

let app;
let home;
let recorder;

before(async () => {
  home = makeHome();
  recorder = registerUrlRecorder(home);
  app = await startDesktop({ home });
});

after(async () => {
  await app?.quit();
});

// fetch() from the page, reduced to what the tests compare.
const fetchFromPage = (path) =>
  app.executeAsync(
    `const [path, done] = arguments;
     fetch(path).then(async (r) => done({ status: r.status, type: r.headers.get('content-type'),
       policy: r.headers.get('content-security-policy'), text: await r.text() }), (e) => done({ error: String(e) }));`,
    path,
  );

describe('the embedded page', () => {
  test('is loaded from the program scheme with its title', async () => {
    const [title, href, secure] = await app.execute('return [document.title, location.href, isSecureContext]');
    assert.equal(title, 'ZOLT Quarn');
    assert.equal(href, 'zolt-quarn://app/');
    assert.equal(secure, true);
  });

  test('answers paths that name no file with the page, under its policy', async () => {
    for (const path of ['/', '/index.html', '/no/such/screen', '/account']) {
      const answer = await fetchFromPage(path);
      assert.equal(answer.status, 200, path);
      assert.equal(answer.type, 'text/html; charset=utf-8', path);
      assert.equal(answer.policy, POLICY, path);
      assert.match(answer.text, /<title>ZOLT Quarn<\/title>/, path);
    }
  });

  test('serves the logo and the bundle with their own types', async () => {
    const logo = await fetchFromPage('/zolt-logo-mark.svg');
    assert.equal(logo.type, 'image/svg+xml');
    assert.match(logo.text, /<svg/);
    const script = await app.execute('return document.querySelector("script[type=module]").getAttribute("src")');
    assert.equal((await fetchFromPage(script)).type, 'text/javascript; charset=utf-8');
  });

  test('blocks an inline script while the bridge (a user script) is present', async () => {
    const outcome = await app.executeAsync(`
      const done = arguments[0];
      let violation = null;
      document.addEventListener('securitypolicyviolation', (e) => (violation = e.effectiveDirective), { once: true });
      const script = document.createElement('script');
      script.textContent = 'window.__inlineRan = true';
      document.head.append(script);
      setTimeout(() => done({ ran: window.__inlineRan === true, violation, bridge: typeof window.__ZOLT_QUARN__?.invoke }), 200);
    `);
    assert.deepEqual(outcome, { ran: false, violation: 'script-src-elem', bridge: 'function' });
  });
});

describe('the command bridge', () => {
  test('rejects calls that do not fit with a plain string', async () => {
    const calls = [
      ['no_such_command', {}],
      ['http_json', { method: 'GET' }], // a required key is missing
      ['http_json', { method: 'GET', path: 7 }], // a value of the wrong type
      ['studio_upload_chunk', { id: 'x', chunk: [1, 2, 256] }], // not a byte value
      ['studio_upload_chunk', { id: 'no-such-upload', chunk: [1, 2, 3] }],
      ['open_url', {}],
    ];
    for (const [command, args] of calls) {
      const result = await app.invoke(command, args);
      assert.equal(result.ok, false, command);
      assert.equal(result.type, 'string', command);
      assert.match(result.error, /\.$/, `${command}: ${result.error}`);
    }
  });

  test('rejects raw bytes in place of an argument object', async () => {
    const result = await app.executeAsync(`
      const done = arguments[0];
      window.__ZOLT_QUARN__.invoke('http_json', new Uint8Array([1, 2, 3])).then(
        () => done('resolved'), (e) => done(typeof e));
    `);
    assert.equal(result, 'string');
  });

  test('refuses the calls a same-origin subframe posts to the program, and still answers the page', async () => {
    // The calls travel as requests to the program's origin, which every frame reaches alike: only
    // the key tells the page's own calls apart. No script message handler exists for anyone to use.
    const replies = await app.executeAsync(`
      const done = arguments[0];
      const frame = document.createElement('iframe');
      frame.srcdoc = '<p>inside</p>';
      document.body.append(frame);
      const call = { command: 'no_such_command', args: {} };
      const messages = [JSON.stringify(call), JSON.stringify({ key: '', call }), JSON.stringify({ call })];
      const post = (body) => frame.contentWindow.fetch('/__bridge/call', { method: 'POST', body }).then((r) => r.json());
      const handlers = [window, frame.contentWindow].map((w) => typeof w.webkit?.messageHandlers?.quarn);
      Promise.all([...messages.map(post), frame.contentWindow.fetch('/__bridge/call').then((r) => r.json())]).then(
        (answers) => { frame.remove(); done({ answers, handlers }); },
        (error) => done(String(error)));
    `);
    const refusal = { ok: false, error: "Only ZOLT Quarn's own page may call its commands." };
    assert.deepEqual(replies, { answers: [refusal, refusal, refusal, refusal], handlers: ['undefined', 'undefined'] });
    assert.deepEqual(await app.invoke('no_such_command', {}), {
      ok: false,
      type: 'string',
      error: 'There is no command named no_such_command.',
    });
  });

  test("refuses a chunk a same-origin subframe posts to the program, and still takes the page's own", async () => {
    const begun = await app.invoke('studio_upload_begin', {});
    assert.equal(begun.ok, true, begun.error);
    const id = begun.value;
    const uploads = join(home.env.XDG_RUNTIME_DIR, 'zolt-quarn-desktop');
    const uploaded = () => readdirSync(uploads).map((name) => [...readFileSync(join(uploads, name))]);

    assert.deepEqual(await app.invoke('studio_upload_chunk', { id, chunk: [1, 2, 3] }), { ok: true, value: null });
    // The frame reaches the program's origin as the page does, but it cannot know the call key.
    const replies = await app.executeAsync(
      `const [id, done] = arguments;
       const frame = document.createElement('iframe');
       frame.srcdoc = '<p>inside</p>';
       document.body.append(frame);
       const post = (headers) => frame.contentWindow
         .fetch('/__bridge/chunk?id=' + encodeURIComponent(id), { method: 'POST', headers, body: new Uint8Array([9, 9]) })
         .then((response) => response.json());
       Promise.all([post({}), post({ 'X-Quarn-Call-Key': '0'.repeat(32) })]).then(
         (answers) => { frame.remove(); done(answers); },
         (error) => done(String(error)));`,
      id,
    );
    const refusal = { ok: false, error: "Only ZOLT Quarn's own page may call its commands." };
    assert.deepEqual(replies, [refusal, refusal]);
    assert.deepEqual(uploaded(), [[1, 2, 3]]);

    assert.deepEqual(await app.invoke('studio_upload_chunk', { id, chunk: [4, 5] }), { ok: true, value: null });
    assert.deepEqual(uploaded(), [[1, 2, 3, 4, 5]]);
  });

  test('cannot be replaced by the page', async () => {
    const kept = await app.execute(`
      try { window.__ZOLT_QUARN__ = { invoke: () => 'fake' }; } catch {}
      return window.__ZOLT_QUARN__.invoke('no_such_command', {}) instanceof Promise;
    `);
    assert.equal(kept, true);
  });
});

describe('the URL opener', () => {
  test('refuses every scheme but http, https, mailto and tel', async () => {
    for (const url of [
      'file:///etc/passwd',
      'javascript:alert(1)',
      'data:text/html,x',
      'ftp://example.com/',
      'zolt-quarn://app/',
    ]) {
      const result = await app.invoke('open_url', { url });
      assert.deepEqual(
        result,
        { ok: false, type: 'string', error: 'Only http, https, mailto and tel addresses can be opened.' },
        url,
      );
    }
    assert.deepEqual(recorder.opened(), []);
  });

  test('hands an allowed address to the default handler', async () => {
    assert.deepEqual(await app.invoke('open_url', { url: 'mailto:someone@example.com' }), { ok: true, value: null });
    await waitFor(() => recorder.opened().includes('mailto:someone@example.com'), { what: 'the handler' });
  });

  test('never starts a program the page names', async () => {
    const openedBefore = recorder.opened();
    // The recorder is installed: named by the page, it would have been started with the address.
    for (const program of ['quarn-url-recorder.desktop', 'no-such-app.desktop']) {
      const result = await app.invoke('open_url', { url: 'https://example.com/', with: program });
      assert.deepEqual(
        result,
        { ok: false, type: 'string', error: "Addresses open only with the system's default handler." },
        program,
      );
    }
    assert.deepEqual(recorder.opened(), openedBefore);
  });
});

describe('link clicks', () => {
  // Synthetic clicks through the injected rule: which ones it takes from the page.
  test('follow the new-window rule', async () => {
    const cases = [
      { name: '_blank https', target: '_blank', href: 'https://example.com/blank', taken: true },
      { name: '_blank with Alt', target: '_blank', href: 'https://example.com/alt', alt: true, taken: false },
      { name: '_blank with Meta', target: '_blank', href: 'https://example.com/meta', meta: true, taken: false },
      { name: 'middle button', target: '_blank', href: 'https://example.com/middle', button: 1, taken: false },
      { name: 'Ctrl, no target', href: 'https://example.com/ctrl', ctrl: true, taken: true },
      { name: 'Shift, mailto', href: 'mailto:shift@example.com', shift: true, taken: true },
      { name: 'tel, _BLANK', target: '_BLANK', href: 'tel:+15550100', taken: true },
      { name: 'no target, no key', href: 'https://example.com/plain', taken: false },
      { name: '_blank ftp', target: '_blank', href: 'ftp://example.com/', taken: false },
      { name: '_blank app page', target: '_blank', href: '/account', taken: false },
      { name: 'base target', base: '_blank', href: 'https://example.com/base', taken: true },
      { name: 'already prevented', target: '_blank', href: 'https://example.com/prevented', prevent: true, taken: false },
      { name: 'click on a child', target: '_blank', href: 'https://example.com/child', child: true, taken: true },
    ];
    const results = await app.execute(
      `return arguments[0].map((c) => {
         document.querySelectorAll('base').forEach((b) => b.remove());
         if (c.base) { const base = document.createElement('base'); base.target = c.base; document.head.append(base); }
         const a = document.createElement('a');
         a.href = c.href;
         if (c.target) a.target = c.target;
         const inner = document.createElement('span');
         a.append(inner);
         document.body.append(a);
         if (c.prevent) a.addEventListener('click', (e) => e.preventDefault());
         let seenByPage = null;
         const watch = (e) => { seenByPage = e.defaultPrevented; e.preventDefault(); };
         const event = new MouseEvent('click', { bubbles: true, cancelable: true, composed: true, button: c.button || 0,
           altKey: !!c.alt, metaKey: !!c.meta, ctrlKey: !!c.ctrl, shiftKey: !!c.shift });
         // The rule listens on window; a later listener of the page sees what it decided, then stops navigation.
         window.addEventListener('click', watch);
         (c.child ? inner : a).dispatchEvent(event);
         window.removeEventListener('click', watch);
         a.remove();
         document.querySelectorAll('base').forEach((b) => b.remove());
         return { name: c.name, taken: seenByPage === true && !c.prevent };
       });`,
      cases,
    );
    assert.deepEqual(
      results,
      cases.map((c) => ({ name: c.name, taken: c.taken })),
    );
    const expected = cases.filter((c) => c.taken).map((c) => c.href);
    const opened = await waitFor(
      () => {
        const list = recorder.opened().filter((u) => !u.startsWith('mailto:someone'));
        return list.length >= expected.length && list;
      },
      { what: 'the handler to receive every taken link' },
    );
    assert.deepEqual([...opened].sort(), [...expected].sort());
  });

  test('a real _blank click and window.open leave the page where it is, in one view', async () => {
    await app.execute(`
      const a = document.createElement('a');
      a.id = 'channel-link'; a.href = 'https://example.com/channel/UC42'; a.target = '_blank';
      a.textContent = 'Channel'; a.style.cssText = 'position:fixed;top:5px;left:5px;z-index:99999;background:#fff';
      const b = document.createElement('button');
      b.id = 'popup'; b.textContent = 'Popup'; b.style.cssText = 'position:fixed;top:40px;left:5px;z-index:99999';
      b.onclick = () => window.open('https://example.com/popup');
      document.body.append(a, b);
    `);
    await app.click(await app.find('#channel-link'));
    await app.click(await app.find('#popup'));
    await waitFor(
      () => ['https://example.com/channel/UC42', 'https://example.com/popup'].every((u) => recorder.opened().includes(u)),
      { what: 'both addresses at the handler' },
    );
    assert.equal(await app.execute('return location.href'), 'zolt-quarn://app/');
    assert.equal((await app.command('GET', app.path('/window/handles'))).length, 1);
  });
});

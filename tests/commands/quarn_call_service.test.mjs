// quarn-call end to end against the stand-in service: a relay call that signs in, and a save of a
// finished download into the Downloads folder, through one backend session.
//
// QUARN_CALL is the command line that runs quarn-call, as JSON (a list): for the Windows build the
// emulator's words come first. QUARN_BUILD_DIR is the Linux build holding the stand-in service.
// QUARN_CALL_PATHS, when set, is the command line (JSON) that turns a saved path as the program
// reports it into a path here ("winepath -u" under Wine), and QUARN_CALL_PROGRAM_PATHS the one
// that turns a path here into the program's ("winepath -w"). QUARN_CALL_DOWNLOADS_VARIABLE, when
// set, is the environment variable that names the program's Downloads folder (the Wine prefix's
// known folder names it; HOME means nothing to a Windows program).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import { createInterface } from 'node:readline';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { serviceOrigin } from '../../frontend/e2e/harness/build_settings.mjs';
import { makeHome, sleep, startDevservice } from '../../frontend/e2e/harness/desktop.mjs';

const [program, ...programArgs] = JSON.parse(process.env.QUARN_CALL);
const translatePath = (commandLine) => (path) => {
  if (!commandLine) return path;
  const [command, ...args] = JSON.parse(commandLine);
  return execFileSync(command, [...args, path], { encoding: 'utf8' }).trim();
};
const toLocalPath = translatePath(process.env.QUARN_CALL_PATHS);
const toProgramPath = translatePath(process.env.QUARN_CALL_PROGRAM_PATHS);

let service;
let home;
let call;

// One quarn-call process; ask() writes a command line and resolves with its answer line.
function startQuarnCall(origin, env) {
  const child = spawn(program, [...programArgs, '--origin', origin], { env, stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  return {
    async ask(command, args) {
      child.stdin.write(`${JSON.stringify({ command, args })}\n`);
      const { value, done } = await lines.next();
      assert.equal(done, false, `quarn-call ended before answering ${command}`);
      return JSON.parse(value);
    },
    close: () => new Promise((ended) => child.once('exit', ended).stdin.end()),
  };
}

before(async () => {
  service = await startDevservice({ port: 0 });
  // The stand-in's jobs run on its clock: fast, so the download is ready in well under a second.
  await fetch(service.url('/__test/speed'), { method: 'POST', body: JSON.stringify({ factor: 20 }) });
  home = makeHome('quarn-call-service-');
  const env = { ...process.env, ...home.env };
  const downloadsVariable = process.env.QUARN_CALL_DOWNLOADS_VARIABLE;
  if (downloadsVariable) env[downloadsVariable] = toProgramPath(home.downloads);
  call = startQuarnCall(service.origin, env);
});

after(async () => {
  await call?.close();
  await service?.stop();
  home?.remove();
});

const relay = (method, path, body = null) => call.ask('http_json', { method, path, body, headers: null, timeoutMs: null });

test('signs in through the relay, then saves a finished download into Downloads', async () => {
  const login = await relay('POST', '/api/auth/login', { identifier: 'demo', password: 'demo-password' });
  assert.equal(login.value?.status, 200, JSON.stringify(login));
  assert.equal(login.value.body.user.username, 'demo');

  const started = await relay('POST', '/api/download/speed', { url: 'https://www.tiktok.com/@zolt/video/7301234567890123456' });
  assert.equal(started.value?.status, 200, JSON.stringify(started));
  const id = started.value.body.job.id;
  let job = started.value.body.job;
  for (let poll = 0; !job.downloadPath && poll < 100; ++poll) {
    await sleep(100);
    job = (await relay('GET', `/api/download/speed/${id}`)).value.body.job;
  }
  assert.ok(job.downloadPath, JSON.stringify(job));

  const saved = await call.ask('save_download', { path: job.downloadPath, filename: 'Fetched clip.mp4' });
  assert.equal(saved.ok, true, JSON.stringify(saved));
  assert.match(saved.value.path, /Fetched-clip\.mp4$/);
  // In this test's own Downloads folder, which no earlier run or other test has written to.
  assert.equal(toLocalPath(saved.value.path), join(home.downloads, 'Fetched-clip.mp4'));
  const bytes = readFileSync(toLocalPath(saved.value.path));
  assert.ok(bytes.length > 1000, `${bytes.length} bytes`);
  assert.equal(bytes.subarray(4, 8).toString('latin1'), 'ftyp'); // an MP4 file, not an error page
});

// The origin built into the tool is the one of the build whose stand-in service the tests run, so
// the Windows build, too, expects the service on the Linux build's port.
test("the tool's default origin is the stand-in build's", () => {
  const help = spawnSync(program, [...programArgs, '--help'], { encoding: 'utf8' });
  assert.equal(help.status, 0, help.stderr);
  assert.ok(help.stderr.includes(`origin is ${serviceOrigin()}.`), help.stderr);
});

// The accessibility tree of a desktop session, as a screen reader reads it over AT-SPI.
//
//   import { startAccessibility } from '../harness/accessibility.mjs';
//   let a11y;
//   const app = await startDesktop({ beforeProgram: async (env) => (a11y = await startAccessibility(env)) });
//   await a11y.tree();     // [{ role: 'application', name, description, attributes, states, children }]
//   await a11y.events();   // what the window announced since the last call (atspi_reader.py)
//   await a11y.stop();
//
// The accessibility bus runs on the session's own private D-Bus, so parallel sessions never see
// each other's windows; it must be up before the program starts, which registers with it then.
import { execFile, spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { waitFor } from './desktop.mjs';

const run = promisify(execFile);
const reader = join(dirname(fileURLToPath(import.meta.url)), 'atspi_reader.py');
// The system's Python, whose GObject bindings find the system's Atspi typelib.
const python = '/usr/bin/python3';

/** Starts the accessibility bus on the session bus in `env` and a reader on it. */
export async function startAccessibility(env) {
  // GTK and WebKit talk to the bus unless told not to; nothing the caller passes may say so.
  for (const name of ['NO_AT_BRIDGE', 'GTK_A11Y', 'WEBKIT_A11Y_DISABLED']) delete env[name];
  const launcher = spawn('/usr/libexec/at-spi-bus-launcher', ['--launch-immediately'], { env, stdio: 'ignore' });
  await waitFor(
    () =>
      run('dbus-send', ['--session', '--print-reply', '--dest=org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus.GetAddress'], {
        env,
      }).then(({ stdout }) => stdout.includes('unix:')),
    { what: 'the accessibility bus' },
  );
  const child = spawn(python, [reader], { env, stdio: ['pipe', 'pipe', 'inherit'] });
  const answers = [];
  const waiting = [];
  createInterface({ input: child.stdout }).on('line', (line) => {
    const value = JSON.parse(line);
    if (waiting.length) waiting.shift()(value);
    else answers.push(value);
  });
  const next = () => (answers.length ? Promise.resolve(answers.shift()) : new Promise((done) => waiting.push(done)));
  const ask = (command) => {
    child.stdin.write(`${command}\n`);
    return next();
  };
  await next(); // "ready": its listeners are registered
  return {
    tree: () => ask('tree'),
    events: () => ask('events'),
    stop: async () => {
      child.stdin.end();
      await new Promise((done) => (child.exitCode !== null ? done() : child.once('exit', done)));
      launcher.kill();
    },
  };
}

/** Every object of `node`'s tree, depth first. */
export function* objects(node) {
  yield node;
  for (const child of node.children) yield* objects(child);
}

// What the end-to-end tests and benchmarks need to know about the build they run against: its folder,
// and the stand-in service's port and origin that were compiled into the program. Both come from
// the build's CMake cache, so a build configured with another QUARN_DEVSERVICE_PORT is tested on
// that port, the same way frontend/vite.config.ts finds it for the dev server.
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

/** The build folder: $QUARN_BUILD_DIR (ctest sets it), else <repo>/build. */
export const buildDir = resolve(process.env.QUARN_BUILD_DIR || join(here, '..', '..', '..', 'build'));

/** The value of the cache entry `name` of the build in `dir`; throws when it is missing. */
export function cacheValue(name, dir = buildDir) {
  const cache = join(dir, 'CMakeCache.txt');
  let text;
  try {
    text = readFileSync(cache, 'utf8');
  } catch {
    throw new Error(`the tests need a configured build: ${cache} was not found`);
  }
  // Entries read NAME:TYPE=VALUE, one a line.
  for (const line of text.split('\n')) {
    const colon = line.indexOf(':');
    const equals = line.indexOf('=', colon);
    if (colon > 0 && equals > colon && line.slice(0, colon) === name) return line.slice(equals + 1).trimEnd();
  }
  throw new Error(`${name} is missing from ${cache}`);
}

/** The port the build's program expects the stand-in service on (QUARN_DEVSERVICE_PORT). */
export function devservicePort(dir = buildDir) {
  const port = Number(cacheValue('QUARN_DEVSERVICE_PORT', dir));
  if (!Number.isInteger(port) || port <= 0 || port > 65535) throw new Error(`QUARN_DEVSERVICE_PORT is no port: ${port}`);
  return port;
}

/** The service origin compiled into the build's program (QUARN_SERVICE_ORIGIN), e.g. in its page policy. */
export function serviceOrigin(dir = buildDir) {
  return cacheValue('QUARN_SERVICE_ORIGIN', dir);
}

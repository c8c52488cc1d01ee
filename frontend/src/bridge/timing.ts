/**
 * Resolves after `ms` milliseconds; 0 lets the page redraw once before heavy work. A `signal` that
 * aborts ends the wait at once.
 */
export function sleep(ms: number, signal?: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    if (signal?.aborted) return resolve();
    const done = () => {
      clearTimeout(timer);
      signal?.removeEventListener("abort", done);
      resolve();
    };
    const timer = setTimeout(done, ms);
    signal?.addEventListener("abort", done);
  });
}

/** Settles like `pending`, or resolves as soon as `signal` aborts (`pending` then goes on unheard). */
export function untilAborted<T>(pending: Promise<T>, signal: AbortSignal): Promise<T | undefined> {
  if (signal.aborted) return Promise.resolve(undefined);
  return new Promise((resolve, reject) => {
    const aborted = () => resolve(undefined);
    signal.addEventListener("abort", aborted, { once: true });
    pending.then(resolve, reject).finally(() => signal.removeEventListener("abort", aborted));
  });
}

export type RaceResult<T> = { done: false } | { done: true; value: T };

/**
 * Waits at most `ms` for `pending`. A timeout leaves `pending` running, so the
 * caller may race the same operation again later.
 */
export function raceWithTimeout<T>(pending: Promise<T>, ms: number): Promise<RaceResult<T>> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => resolve({ done: false }), ms);
    pending.then(
      (value) => {
        clearTimeout(timer);
        resolve({ done: true, value });
      },
      (reason: unknown) => {
        clearTimeout(timer);
        reject(reason);
      },
    );
  });
}

/** Resolves after `ms` milliseconds; 0 lets the page redraw once before heavy work. */
export function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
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

import { sleep } from "../../bridge/timing";

/** How one screen follows a job on the service; each screen brings its own. */
export interface FollowRule {
  /** The wait between status requests, given the time since the follow began. */
  paceMs: number | ((elapsedMs: number) => number);
  /** When a job that still runs is given up: after so many passes, or once so long has passed. */
  limit: { passes: number } | { ms: number };
  /**
   * "poll-then-sleep": each pass asks at once and waits after the answer. "sleep-then-poll": each
   * pass first judges the latest answer (the start's to begin with), then waits, then asks.
   */
  order: "poll-then-sleep" | "sleep-then-poll";
  /** The failed status request that ends the follow, and whether a good one between resets the count. */
  failedPolls: { ending: number; counted: "in a row" | "in all" };
}

/** A status answer to read, a finished job, or the sentence a follow ends on. */
export type FollowOutcome<T> = { ok: true; value: T } | { ok: false; error: string };

/** The screen's side of a follow: how it asks for the status and what each answer means to it. */
export interface FollowView<B, T> {
  /** One status request; a failed one carries the sentence to end on should it be the last allowed. */
  poll(): Promise<FollowOutcome<B>>;
  /** Shows an answer; an outcome ends the follow, nothing lets it go on. */
  show(body: B): FollowOutcome<T> | undefined;
  /** The outcome once the limit has passed with the job still running. */
  givenUp(): FollowOutcome<T>;
}

/** The outcome of a follow whose run was cancelled: nothing of it is shown any more. */
export const FollowCancelled: FollowOutcome<never> = { ok: false, error: "" };

/**
 * Follows a job by its status requests until an answer ends it, too many requests fail or the
 * rule's limit passes. `first` is an answer already in hand (the start's), judged before any wait.
 * Once `signal` aborts no further request goes out and the follow ends with FollowCancelled.
 */
export async function followJob<B, T>(
  rule: FollowRule,
  view: FollowView<B, T>,
  first?: B,
  signal?: AbortSignal,
): Promise<FollowOutcome<T>> {
  const startedAt = Date.now();
  const elapsed = () => Date.now() - startedAt;
  const limit = rule.limit;
  const goesOn = (pass: number) => ("passes" in limit ? pass < limit.passes : elapsed() < limit.ms);
  const pause = () => sleep(typeof rule.paceMs === "number" ? rule.paceMs : rule.paceMs(elapsed()), signal);

  let failures = 0;
  // The answer, or the failure that ends the follow; neither after a failed poll that is forgiven.
  const ask = async (): Promise<{ body?: B; ended?: FollowOutcome<T> }> => {
    if (signal?.aborted) return { ended: FollowCancelled };
    const answer = await view.poll();
    if (signal?.aborted) return { ended: FollowCancelled };
    if (answer.ok) {
      if (rule.failedPolls.counted === "in a row") failures = 0;
      return { body: answer.value };
    }
    failures += 1;
    return failures >= rule.failedPolls.ending ? { ended: answer } : {};
  };

  const pollFirst = rule.order === "poll-then-sleep";
  let latest = first;
  for (let pass = 0; goesOn(pass); pass += 1) {
    if (pollFirst) {
      const { body, ended } = await ask();
      if (ended) return ended;
      latest = body;
    }
    if (latest !== undefined) {
      const verdict = view.show(latest);
      if (verdict) return verdict;
    }
    await pause();
    if (!pollFirst) {
      const { body, ended } = await ask();
      if (ended) return ended;
      // A forgiven failure leaves the job as the last good answer had it.
      latest = body ?? latest;
    }
  }
  return view.givenUp();
}

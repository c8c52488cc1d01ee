import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FollowCancelled, followJob, type FollowOutcome, type FollowRule } from "./followJob";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const askFirst: FollowRule = {
  paceMs: 100,
  limit: { passes: 5 },
  order: "poll-then-sleep",
  failedPolls: { ending: 2, counted: "in a row" },
};
const waitFirst: FollowRule = { ...askFirst, order: "sleep-then-poll" };
const inAll: FollowRule = { ...askFirst, failedPolls: { ending: 2, counted: "in all" } };

const still: FollowOutcome<string> = { ok: false, error: "Still running." };
const done: FollowOutcome<string> = { ok: true, value: "done" };

/**
 * Follows a job whose status requests answer `answers` in turn ("running" once they run out):
 * a status word, or "x:" and the sentence of a failed request. "done" ends the follow, "broken" fails it.
 */
async function follow(rule: FollowRule, answers: string[], first?: string) {
  const startedAt = Date.now();
  const polls: number[] = [];
  const shown: string[] = [];
  const following = followJob<string, string>(
    rule,
    {
      poll: async () => {
        polls.push(Date.now() - startedAt);
        const next = answers[polls.length - 1] ?? "running";
        return next.startsWith("x:") ? { ok: false, error: next.slice(2) } : { ok: true, value: next };
      },
      show: (word) => {
        shown.push(word);
        if (word === "broken") return { ok: false, error: "The job failed." };
        return word === "done" ? done : undefined;
      },
      givenUp: () => still,
    },
    first,
  );
  await vi.runAllTimersAsync();
  return { outcome: await following, polls, shown };
}

describe("followJob", () => {
  it.each<{
    name: string;
    rule: FollowRule;
    first?: string;
    answers: string[];
    polls: number[];
    shown: string[];
    outcome: FollowOutcome<string>;
  }>([
    {
      name: "asks at once, then after each wait, when it polls first",
      rule: askFirst,
      answers: ["running", "running", "done"],
      polls: [0, 100, 200],
      shown: ["running", "running", "done"],
      outcome: done,
    },
    {
      name: "judges the answer in hand before waiting, when it waits first",
      rule: waitFirst,
      first: "queued",
      answers: ["running", "done"],
      polls: [100, 200],
      shown: ["queued", "running", "done"],
      outcome: done,
    },
    {
      name: "sends nothing when the answer in hand ends the follow",
      rule: waitFirst,
      first: "done",
      answers: [],
      polls: [],
      shown: ["done"],
      outcome: done,
    },
    {
      name: "ends on the job's own failure",
      rule: askFirst,
      answers: ["running", "broken", "done"],
      polls: [0, 100],
      shown: ["running", "broken"],
      outcome: { ok: false, error: "The job failed." },
    },
    {
      name: "forgives a failed request when a good answer follows, counting in a row",
      rule: askFirst,
      answers: ["x:lost 1", "running", "x:lost 2", "done"],
      polls: [0, 100, 200, 300],
      shown: ["running", "done"],
      outcome: done,
    },
    {
      name: "ends on the last failed request in a row, with its sentence",
      rule: askFirst,
      answers: ["running", "x:lost 1", "x:lost 2", "done"],
      polls: [0, 100, 200],
      shown: ["running"],
      outcome: { ok: false, error: "lost 2" },
    },
    {
      name: "adds up failed requests across good answers, counting in all",
      rule: inAll,
      answers: ["x:lost 1", "running", "x:lost 2", "done"],
      polls: [0, 100, 200],
      shown: ["running"],
      outcome: { ok: false, error: "lost 2" },
    },
    {
      name: "judges the unchanged answer again after a forgiven failure, when it waits first",
      rule: waitFirst,
      first: "queued",
      answers: ["x:lost 1", "done"],
      polls: [100, 200],
      shown: ["queued", "queued", "done"],
      outcome: done,
    },
    {
      name: "gives up after the last pass, when it polls first",
      rule: { ...askFirst, limit: { passes: 3 } },
      answers: [],
      polls: [0, 100, 200],
      shown: ["running", "running", "running"],
      outcome: still,
    },
    {
      name: "gives up after the last pass without judging that pass's answer, when it waits first",
      rule: { ...waitFirst, limit: { passes: 3 } },
      first: "queued",
      answers: ["running", "running", "done"],
      polls: [100, 200, 300],
      shown: ["queued", "running", "running"],
      outcome: still,
    },
    {
      name: "paces by the time since it began and gives up once the time limit has passed",
      rule: { ...waitFirst, paceMs: (elapsedMs) => (elapsedMs < 250 ? 100 : 200), limit: { ms: 600 } },
      first: "queued",
      answers: [],
      polls: [100, 200, 300, 500, 700],
      shown: ["queued", "running", "running", "running", "running"],
      outcome: still,
    },
  ])("$name", async ({ rule, first, answers, polls, shown, outcome }) => {
    const followed = await follow(rule, answers, first);
    expect(followed).toEqual({ outcome, polls, shown });
  });
});

describe("a cancelled follow", () => {
  it.each<[string, FollowRule, number]>([
    // Aborted while the pause before the next request runs, in both orders.
    ["asking first", askFirst, 150],
    ["waiting first", waitFirst, 150],
    // Aborted while a status request is in flight: its answer is not shown.
    ["asking first, mid-request", { ...askFirst, paceMs: 0 }, 0],
  ])("%s sends nothing more and ends at once", async (_name, rule, abortAt) => {
    const controller = new AbortController();
    let polls = 0;
    const shown: string[] = [];
    const following = followJob<string, string>(
      rule,
      {
        poll: async () => {
          polls += 1;
          if (abortAt === 0) controller.abort();
          return { ok: true, value: "running" };
        },
        show: (word) => {
          shown.push(word);
          return undefined;
        },
        givenUp: () => still,
      },
      "first",
      controller.signal,
    );
    await vi.advanceTimersByTimeAsync(abortAt);
    if (abortAt > 0) controller.abort();
    const sentBefore = polls;
    const shownBefore = shown.length;
    await vi.advanceTimersByTimeAsync(10_000);
    expect(await following).toEqual(FollowCancelled);
    expect(polls).toBe(sentBefore);
    expect(shown).toHaveLength(shownBefore);
  });
});

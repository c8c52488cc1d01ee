import type { FollowRule } from "../work-run/followJob";

// The studio's two waits on the service, side by side.

/**
 * The prepare request stays open while the service fetches the video; the status is asked for
 * whenever it has not answered within `pollPaceMs`, until `limitMs` have passed.
 */
export const PreparePace = { pollPaceMs: 900, limitMs: 185_000, pollTimeoutMs: 8_000 } as const;

/** The merge job is asked for at once; a good answer between thrown requests does not forgive them. */
export const MergeFollow: FollowRule = {
  paceMs: 1200,
  limit: { passes: 160 },
  order: "poll-then-sleep",
  failedPolls: { ending: 4, counted: "in all" },
};
export const MergePollTimeoutMs = 12_000;

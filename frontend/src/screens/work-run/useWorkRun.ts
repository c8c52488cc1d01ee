import { useState } from "react";
import { useElapsedSeconds, useRunGuard } from "../../bridge/hooks";
import type { NoteBalance } from "./credits";

export interface WorkRun {
  busy: boolean;
  elapsed: number;
  /**
   * Runs `work` unless this screen already has a run going. `begin` clears
   * the screen's banners first. Whatever the outcome, the balance is then
   * re-read from the service and the screen is free for the next run.
   * Resolves to false when the guard refused the run, else to true once it has ended.
   */
  start(begin: () => void, work: () => Promise<void>): Promise<boolean>;
}

/**
 * The busy flag, the elapsed counter and the one-run-at-a-time guard of a work screen.
 * `alsoTiming` keeps the counter running outside a run as well (Transform Studio's recording).
 */
export function useWorkRun(noteBalance: NoteBalance, alsoTiming = false): WorkRun {
  const guard = useRunGuard();
  const [busy, setBusy] = useState(false);
  const elapsed = useElapsedSeconds(busy || alsoTiming);
  const start = async (begin: () => void, work: () => Promise<void>) => {
    if (!guard.claim()) return false;
    setBusy(true);
    begin();
    try {
      await work();
    } finally {
      noteBalance();
      setBusy(false);
      guard.release();
    }
    return true;
  };
  return { busy, elapsed, start };
}

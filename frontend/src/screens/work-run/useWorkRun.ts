import { useRef, useState } from "react";
import { useRunGuard } from "../../bridge/hooks";
import { untilAborted } from "../../bridge/timing";
import type { NoteBalance } from "./credits";

export interface WorkRun {
  busy: boolean;
  /**
   * Runs `work` unless this screen already has a run going. `begin` clears
   * the screen's banners first. Whatever the outcome, the balance is then
   * re-read from the service and the screen is free for the next run.
   * Resolves to false when the guard refused the run, else to true once it has ended.
   */
  start(begin: () => void, work: (signal: AbortSignal) => Promise<void>): Promise<boolean>;
  /**
   * Ends the running run now, as far as the screen is concerned: its work's signal aborts, so it
   * stops asking the service and cancels a save in flight, and the run ends without waiting for it.
   */
  cancel(): void;
}

/** What a run shows through `view` while `signal` has not aborted; nothing after that. */
export function whileRunning<V extends object>(view: V, signal: AbortSignal): V {
  const gated = Object.entries(view).map(([name, write]) => [
    name,
    (...args: unknown[]) => {
      if (!signal.aborted) return (write as (...args: unknown[]) => unknown)(...args);
    },
  ]);
  return Object.fromEntries(gated) as V;
}

/**
 * The busy flag and the one-run-at-a-time guard of a work screen. The elapsed counter is not here:
 * whatever shows the seconds holds it (`useElapsedSeconds`), so that its tick redraws only that.
 */
export function useWorkRun(noteBalance: NoteBalance): WorkRun {
  const guard = useRunGuard();
  const [busy, setBusy] = useState(false);
  const running = useRef<AbortController | undefined>(undefined);
  const start = async (begin: () => void, work: (signal: AbortSignal) => Promise<void>) => {
    if (!guard.claim()) return false;
    const controller = new AbortController();
    running.current = controller;
    setBusy(true);
    begin();
    try {
      await untilAborted(work(controller.signal), controller.signal);
    } finally {
      running.current = undefined;
      noteBalance();
      setBusy(false);
      guard.release();
    }
    return true;
  };
  const cancel = () => running.current?.abort();
  return { busy, start, cancel };
}

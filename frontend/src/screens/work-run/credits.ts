import { creditsRemainingFrom } from "../../wording";

export type NoteBalance = (credits?: number) => void;

/** Hands a remaining-credits figure found in a service body to the session at once. */
export function noteCreditsIn(body: unknown, noteBalance: NoteBalance): void {
  const credits = creditsRemainingFrom(body);
  if (credits !== undefined) noteBalance(credits);
}

/**
 * The session's `noteBalance` for one run: a figure that arrives once the run was cancelled (a poll
 * still in flight at Cancel) goes nowhere, so the run's final re-read stays the last word.
 */
export function noteBalanceWhile(noteBalance: NoteBalance, signal: AbortSignal): NoteBalance {
  return (credits) => {
    if (!signal.aborted) noteBalance(credits);
  };
}

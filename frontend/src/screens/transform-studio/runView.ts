/** What a preparation or a merge may change on the screen while it runs. */
export interface RunView {
  setStage(line: string): void;
  setPercent(percent: number | undefined): void;
  noteBalance(credits?: number): void;
}

export type RunFailure = { error: string };

/** Hands any remaining-credits figure in a service body to the session at once. */
export function passCredits(view: RunView, credits: number | undefined): void {
  if (credits !== undefined) view.noteBalance(credits);
}

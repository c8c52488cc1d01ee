import { creditsRemainingFrom } from "../../wording";

export type NoteBalance = (credits?: number) => void;

/** Hands a remaining-credits figure found in a service body to the session at once. */
export function noteCreditsIn(body: unknown, noteBalance: NoteBalance): void {
  const credits = creditsRemainingFrom(body);
  if (credits !== undefined) noteBalance(credits);
}

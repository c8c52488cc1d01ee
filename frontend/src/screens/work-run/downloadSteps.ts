import { requestJson, saveServiceFile, type ServiceResponse } from "../../bridge/backend";
import { serviceErrorMessage, thrownMessage } from "../../wording";
import { noteCreditsIn, type NoteBalance } from "./credits";
import type { DownloadView } from "./downloadView";
import type { FollowOutcome } from "./followJob";

const LostTrack = "Lost track of that download. Retry.";

/** Ends a download on `message`: the error banner says it and the stage line empties. */
export function failDownload(view: DownloadView, message: string): void {
  view.setError(message);
  view.setStage("");
}

/**
 * Saves the finished file at the service's `path` into Downloads as `name`, saying so as it goes.
 * An abort of `signal` cancels the save.
 */
export async function saveFinishedFile(view: DownloadView, path: string, name: string, signal?: AbortSignal): Promise<void> {
  view.setStage("Saving the file.");
  view.setPercent(100);
  view.setSavedPath(await saveServiceFile(path, name, signal));
  view.setStage("Saved on this computer.");
}

/**
 * One status request of a download job. A thrown request, or an answer `usable` refuses, is a
 * failed poll with the sentence to end on should it be the last one allowed.
 */
export async function pollDownloadStatus(
  path: string,
  timeoutMs: number,
  noteBalance: NoteBalance,
  usable: (answer: ServiceResponse) => boolean,
): Promise<FollowOutcome<Record<string, unknown>>> {
  let answer: ServiceResponse;
  try {
    answer = await requestJson("GET", path, { timeoutMs });
  } catch (error) {
    return { ok: false, error: thrownMessage(error, LostTrack) };
  }
  noteCreditsIn(answer.body, noteBalance);
  return usable(answer) ? { ok: true, value: answer.body } : { ok: false, error: serviceErrorMessage(answer.body, LostTrack) };
}

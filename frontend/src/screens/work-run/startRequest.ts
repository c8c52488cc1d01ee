import { requestJson, type RequestOptions, type ServiceResponse } from "../../bridge/backend";
import { sleep } from "../../bridge/timing";
import { noteCreditsIn, type NoteBalance } from "./credits";

/**
 * Sends the request that starts a run, once the page has redrawn with the run's first stage, and
 * hands any remaining-credits figure in the answer to the session. The caller judges the answer.
 */
export async function startRequest(path: string, options: RequestOptions, noteBalance: NoteBalance): Promise<ServiceResponse> {
  await sleep(0);
  const answer = await requestJson("POST", path, options);
  noteCreditsIn(answer.body, noteBalance);
  return answer;
}

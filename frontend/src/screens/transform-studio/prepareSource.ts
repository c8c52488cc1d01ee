import { answerFailed, requestJson, type ServiceResponse } from "../../bridge/backend";
import { raceWithTimeout, sleep } from "../../bridge/timing";
import {
  creditsRemainingFrom,
  progressPercent,
  serviceErrorMessage,
  stageText,
  thrownMessage,
  type LinkPlatform,
} from "../../wording";
import { passCredits, type RunFailure, type RunView } from "./runView";
import { PreparePace } from "./studioPace";
import { jobSegment } from "../work-run/jobSegment";

export const PreparingLine = "Preparing the source video.";
const PrepareTimeoutMs = 180_000;

export type PrepareOutcome = { jobId: string } | RunFailure;

async function showStatus(prepareId: string, view: RunView): Promise<void> {
  try {
    const status = await requestJson("GET", `/tfs/api/transform/jobs/${jobSegment(prepareId)}/status`, {
      timeoutMs: PreparePace.pollTimeoutMs,
    });
    if (answerFailed(status)) return;
    view.setPercent(progressPercent(status.body.progress));
    view.setStage(stageText(status.body.stage, PreparingLine));
  } catch {
    // A lost status poll changes nothing; the next one may get through.
  }
}

/**
 * Has the service prepare the source video at `link`, showing its progress
 * through `view`. The caller has already checked the link and claimed the run.
 */
export async function prepareSource(link: string, platform: LinkPlatform, view: RunView): Promise<PrepareOutcome> {
  try {
    await sleep(0);
    const prepareId = crypto.randomUUID();
    const pending = requestJson("POST", "/tfs/api/transform/prepare", {
      body: { videoUrl: link, platform, prepareId },
      timeoutMs: PrepareTimeoutMs,
    });
    // A rejection while a status poll is in flight would otherwise count as unhandled;
    // the next race still sees it.
    pending.catch(() => undefined);

    const startedAt = Date.now();
    let response: ServiceResponse | undefined;
    while (Date.now() - startedAt < PreparePace.limitMs) {
      const race = await raceWithTimeout(pending, PreparePace.pollPaceMs);
      if (race.done) {
        response = race.value;
        break;
      }
      await showStatus(prepareId, view);
    }
    if (!response) return { error: "Preparing the source video took too long. Retry." };

    passCredits(view, creditsRemainingFrom(response.body));
    if (answerFailed(response)) return { error: serviceErrorMessage(response.body, "Could not prepare that video.") };
    const jobId = response.body.jobId;
    if (typeof jobId !== "string" || jobId === "") return { error: "Prepare finished without a job. Retry." };
    return { jobId };
  } catch (error) {
    return { error: thrownMessage(error, "Could not reach Transform Studio. Retry.") };
  }
}

import { answerFailed, requestJson, saveServiceFile, submitReactionMerge } from "../../bridge/backend";
import { sleep } from "../../bridge/timing";
import { followJob } from "../work-run/followJob";
import {
  creditsRemainingFrom,
  isFailedStatus,
  isFinishedStatus,
  progressPercent,
  safeMp4Name,
  serviceErrorMessage,
  stageText,
  thrownMessage,
  timestampedName,
} from "../../wording";
import { passCredits, type RunFailure, type RunView } from "./runView";
import { MergeFollow, MergePollTimeoutMs } from "./studioPace";
import { jobSegment } from "../work-run/jobSegment";

export type Layout = "split" | "pip";

export interface MergeRequest {
  jobId: string;
  reaction: Blob;
  layout: Layout;
  commentary: string;
}

export type MergeOutcome = { savedPath: string; stage: string } | RunFailure;

export const SendingLine = "Sending the reaction.";
// With one of these words a downloadUrl may be a placeholder: the job is not done yet.
const RunningWords = new Set(["queued", "active", "preparing", "idle", "merging"]);

/** The name the reaction is offered under; the backend picks the media type from its ending. */
export function reactionFileName(reaction: Blob): string {
  const isMp4 =
    reaction.type.toLowerCase().includes("mp4") || (reaction instanceof File && reaction.name.toLowerCase().endsWith(".mp4"));
  return isMp4 ? "reaction.mp4" : "reaction.webm";
}

function jobPath(jobId: string, leaf: "status" | "merged"): string {
  return `/tfs/api/transform/jobs/${jobSegment(jobId)}/${leaf}`;
}

function isDone(statusWord: string, downloadUrl: unknown): boolean {
  if (isFinishedStatus(statusWord)) return true;
  return typeof downloadUrl === "string" && downloadUrl.trim() !== "" && !RunningWords.has(statusWord);
}

async function saveMerged(jobId: string, body: Record<string, unknown>, view: RunView): Promise<MergeOutcome> {
  const fellBack = Boolean(body.fallback);
  view.setStage(fellBack ? "Saving the source video." : "Saving the reaction.");
  view.setPercent(100);
  const name = safeMp4Name(body.filename, timestampedName("reaction"));
  const savedPath = await saveServiceFile(jobPath(jobId, "merged"), name);
  return { savedPath, stage: fellBack ? "Saved the source video. The reaction merge fell back." : "Saved on this computer." };
}

async function followMerge(jobId: string, view: RunView): Promise<MergeOutcome> {
  type Body = Record<string, unknown>;
  const finished = await followJob<Body, Body>(MergeFollow, {
    poll: async () => {
      try {
        // An error status is read like any answer: it usually has no status word and is polled again.
        return { ok: true, value: (await requestJson("GET", jobPath(jobId, "status"), { timeoutMs: MergePollTimeoutMs })).body };
      } catch (error) {
        return { ok: false, error: thrownMessage(error, "Lost track of that merge. Retry.") };
      }
    },
    show: (body) => {
      passCredits(view, creditsRemainingFrom(body));
      const statusWord = typeof body.status === "string" ? body.status : "";
      view.setStage(stageText(body.stage ?? statusWord, "Merging the reaction."));
      view.setPercent(progressPercent(body.progress));
      if (isFailedStatus(statusWord)) return { ok: false, error: serviceErrorMessage(body, "The merge failed.") };
      return isDone(statusWord, body.downloadUrl) ? { ok: true, value: body } : undefined;
    },
    givenUp: () => ({
      ok: false,
      error: "The merge is still running. Check Account in a minute and retry the save from the same job if needed.",
    }),
  });
  return finished.ok ? saveMerged(jobId, finished.value, view) : { error: finished.error };
}

/**
 * Sends the reaction, follows the merge job and saves the merged file. The
 * caller has checked the inputs and claimed the run.
 */
export async function mergeReaction(request: MergeRequest, view: RunView): Promise<MergeOutcome> {
  try {
    await sleep(0);
    const webcam = new Uint8Array(await request.reaction.arrayBuffer());
    const response = await submitReactionMerge({
      jobId: request.jobId,
      layout: request.layout,
      commentary: request.commentary,
      webcam,
      webcamName: reactionFileName(request.reaction),
      onProgress: (percent) => {
        view.setPercent(percent);
        view.setStage(SendingLine);
      },
    });
    passCredits(view, creditsRemainingFrom(response.body));
    if (answerFailed(response)) {
      return {
        error: serviceErrorMessage(response.body, "The merge did not start. Nothing should have been charged if it failed here."),
      };
    }
    return await followMerge(request.jobId, view);
  } catch (error) {
    return { error: thrownMessage(error, "Could not merge the reaction.") };
  }
}

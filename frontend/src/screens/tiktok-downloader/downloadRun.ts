import { answerFailed } from "../../bridge/backend";
import { sleep } from "../../bridge/timing";
import {
  isObject,
  linkPlatform,
  progressPercent,
  safeMp4Name,
  serviceErrorMessage,
  stageText,
  thrownMessage,
} from "../../wording";
import type { NoteBalance } from "../work-run/credits";
import { failDownload, pollDownloadStatus, saveFinishedFile } from "../work-run/downloadSteps";
import type { DownloadView } from "../work-run/downloadView";
import { TikTokWebsite } from "../work-run/sites";
import { startRequest } from "../work-run/startRequest";

// The job is followed by status requests `PollPaceMs` apart; the run ends on the
// `FailedPollsInARow`th failed one in a row, or after `PollPasses` with the job still running.
export const PollPasses = 120;
export const PollPaceMs = 1200;
export const PollTimeoutMs = 12_000;
export const FailedPollsInARow = 4;
const StartTimeoutMs = 30_000;

export const NotATikTokLink = `Paste a full TikTok link, including ${TikTokWebsite}/.`;
const CouldNotQueue = "That TikTok video could not be queued.";
const NoJobId = "The download started without a job id. Retry.";
const JobFailed = "The download failed. Retry.";
const StillRunning = "The download is still running. Leave it and retry the same link in a minute.";
const CouldNotSave = "Could not save that video.";

/** The file choice: the video as posted, or the modified copy at 1.2× speed. */
export type TikTokSpeed = 1 | 1.2;

export interface TikTokRequest {
  url: string;
  speed: TikTokSpeed;
}

/** The start request's body, or none when the text is no TikTok link. */
export function tiktokRequest(link: string, speed: TikTokSpeed): TikTokRequest | undefined {
  const url = link.trim();
  return linkPlatform(url) === "tiktok" ? { url, speed } : undefined;
}

type Job = Record<string, unknown>;

function asJob(value: unknown): Job {
  return isObject(value) ? value : {};
}

/**
 * One TikTok download from the start request to the saved file. Never throws:
 * every failure ends as one sentence in the error banner.
 */
export async function runTikTokDownload(request: TikTokRequest, view: DownloadView, noteBalance: NoteBalance): Promise<void> {
  const fail = (message: string) => failDownload(view, message);

  try {
    const start = await startRequest("/api/download/speed", { body: request, timeoutMs: StartTimeoutMs }, noteBalance);
    if (answerFailed(start)) return fail(serviceErrorMessage(start.body, CouldNotQueue));

    let job = asJob(start.body.job);
    const jobId = typeof job.id === "string" ? job.id : "";
    if (jobId === "") return fail(NoJobId);

    let failures = 0;
    for (let pass = 0; pass < PollPasses; pass += 1) {
      const status = typeof job.status === "string" ? job.status : "";
      view.setStage(stageText(status, "Preparing the file."));
      view.setPercent(progressPercent(job.progress));
      if (status === "failed") return fail(serviceErrorMessage(job.error, JobFailed));
      if (status === "ready" && typeof job.downloadPath === "string") {
        return await saveFinishedFile(view, job.downloadPath, safeMp4Name(job.filename, "tiktok.mp4"));
      }

      await sleep(PollPaceMs);
      const poll = await pollDownloadStatus(
        `/api/download/speed/${encodeURIComponent(jobId)}`,
        PollTimeoutMs,
        noteBalance,
        (answer) => answer.status < 400 && Boolean(answer.body.job),
      );
      if (!poll.ok) {
        failures += 1;
        if (failures >= FailedPollsInARow) return fail(poll.message);
        continue;
      }
      failures = 0;
      job = asJob(poll.body.job);
    }
    fail(StillRunning);
  } catch (error) {
    fail(thrownMessage(error, CouldNotSave));
  }
}

import { answerFailed, requestJson, saveServiceFile } from "../../bridge/backend";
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
import { noteCreditsIn, type NoteBalance } from "../work-run/credits";
import type { DownloadView } from "../work-run/downloadView";
import { TikTokWebsite } from "../work-run/sites";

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
const LostTrack = "Lost track of that download. Retry.";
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
  const fail = (message: string) => {
    view.setError(message);
    view.setStage("");
  };

  try {
    await sleep(0);
    const start = await requestJson("POST", "/api/download/speed", { body: request, timeoutMs: StartTimeoutMs });
    noteCreditsIn(start.body, noteBalance);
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
        view.setStage("Saving the file.");
        view.setPercent(100);
        const name = safeMp4Name(job.filename, "tiktok.mp4");
        view.setSavedPath(await saveServiceFile(job.downloadPath, name));
        view.setStage("Saved on this computer.");
        return;
      }

      await sleep(PollPaceMs);
      let poll;
      try {
        poll = await requestJson("GET", `/api/download/speed/${encodeURIComponent(jobId)}`, { timeoutMs: PollTimeoutMs });
      } catch (error) {
        failures += 1;
        if (failures >= FailedPollsInARow) return fail(thrownMessage(error, LostTrack));
        continue;
      }
      noteCreditsIn(poll.body, noteBalance);
      if (poll.status >= 400 || !poll.body.job) {
        failures += 1;
        if (failures >= FailedPollsInARow) return fail(serviceErrorMessage(poll.body, LostTrack));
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

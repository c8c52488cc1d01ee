import { answerFailed } from "../../bridge/backend";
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
import { followJob, type FollowRule } from "../work-run/followJob";
import { TikTokWebsite } from "../work-run/sites";
import { startRequest } from "../work-run/startRequest";
import { jobSegment } from "../work-run/jobSegment";

// The start's job is judged first; each later pass waits, then asks.
const Follow: FollowRule = {
  paceMs: 1200,
  limit: { passes: 120 },
  order: "sleep-then-poll",
  failedPolls: { ending: 4, counted: "in a row" },
};
const PollTimeoutMs = 12_000;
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
 * every failure ends as one sentence in the error banner. An abort of `signal` ends the polling
 * and cancels the save.
 */
export async function runTikTokDownload(
  request: TikTokRequest,
  view: DownloadView,
  noteBalance: NoteBalance,
  signal?: AbortSignal,
): Promise<void> {
  const fail = (message: string) => failDownload(view, message);

  try {
    const start = await startRequest("/api/download/speed", { body: request, timeoutMs: StartTimeoutMs }, noteBalance);
    if (answerFailed(start)) return fail(serviceErrorMessage(start.body, CouldNotQueue));

    const job = asJob(start.body.job);
    const jobId = typeof job.id === "string" ? job.id : "";
    if (jobId === "") return fail(NoJobId);

    const finished = await followJob<Job, { path: string; name: string }>(
      Follow,
      {
        poll: async () => {
          const poll = await pollDownloadStatus(
            `/api/download/speed/${jobSegment(jobId)}`,
            PollTimeoutMs,
            noteBalance,
            (answer) => answer.status < 400 && Boolean(answer.body.job),
          );
          return poll.ok ? { ok: true, value: asJob(poll.value.job) } : poll;
        },
        show: (shown) => {
          const status = typeof shown.status === "string" ? shown.status : "";
          view.setStage(stageText(status, "Preparing the file."));
          view.setPercent(progressPercent(shown.progress));
          if (status === "failed") return { ok: false, error: serviceErrorMessage(shown.error, JobFailed) };
          // A ready job without a download path is polled on.
          if (status === "ready" && typeof shown.downloadPath === "string") {
            return { ok: true, value: { path: shown.downloadPath, name: safeMp4Name(shown.filename, "tiktok.mp4") } };
          }
          return undefined;
        },
        givenUp: () => ({ ok: false, error: StillRunning }),
      },
      job,
      signal,
    );
    if (signal?.aborted) return;
    if (!finished.ok) return fail(finished.error);
    await saveFinishedFile(view, finished.value.path, finished.value.name, signal);
  } catch (error) {
    fail(thrownMessage(error, CouldNotSave));
  }
}

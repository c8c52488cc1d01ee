import { answerFailed } from "../../bridge/backend";
import { YouTubeShortDomain } from "../../config";
import {
  isFailedStatus,
  isFinishedStatus,
  linkPlatform,
  progressPercent,
  safeMp4Name,
  serviceErrorMessage,
  stageText,
  thrownMessage,
  timestampedName,
} from "../../wording";
import type { NoteBalance } from "../work-run/credits";
import { failDownload, pollDownloadStatus, saveFinishedFile } from "../work-run/downloadSteps";
import type { DownloadView } from "../work-run/downloadView";
import { followJob, type FollowRule } from "../work-run/followJob";
import { startRequest } from "../work-run/startRequest";
import { jobSegment } from "../work-run/jobSegment";

export const QualityChoices = ["720", "1080", "1440", "2160"] as const;
export type Quality = (typeof QualityChoices)[number];
export type Version = "original" | "modified";

// The first status request goes out as soon as the job is queued.
const Follow: FollowRule = {
  paceMs: 1200,
  limit: { passes: 160 },
  order: "poll-then-sleep",
  failedPolls: { ending: 4, counted: "in a row" },
};
const PollTimeoutMs = 12_000;
const StartTimeoutMs = 30_000;

export const NotAYouTubeLink = `Paste a YouTube or ${YouTubeShortDomain} link.`;
export const AcceptFirst = "Accept the legal notice before downloading.";
const CouldNotQueue = "That YouTube video could not be queued.";
const NoJobId = "The download started without a job id. Retry.";
const JobFailed = "The YouTube download failed. Retry.";
const StillRunning = "The download is still running. Retry the same link in a minute.";
const CouldNotSave = "Could not save that video.";

export interface ArchiveRequest {
  url: string;
  option: Version;
  quality: Quality;
}

export type CheckedArchive = { ok: true; request: ArchiveRequest } | { ok: false; message: string };

/** The link is checked before the notice, so a wrong link is named first. */
export function checkArchive(link: string, version: Version, quality: Quality, accepted: boolean): CheckedArchive {
  const url = link.trim();
  if (linkPlatform(url) !== "youtube") return { ok: false, message: NotAYouTubeLink };
  if (!accepted) return { ok: false, message: AcceptFirst };
  return { ok: true, request: { url, option: version, quality } };
}

/**
 * One YouTube download from the start request to the saved file. Never throws:
 * every failure ends as one sentence in the error banner.
 */
export async function runYouTubeDownload(
  request: ArchiveRequest,
  view: DownloadView,
  noteBalance: NoteBalance,
  signal?: AbortSignal,
): Promise<void> {
  const fail = (message: string) => failDownload(view, message);

  try {
    const start = await startRequest(
      "/api/archive/download",
      // The user ticked the notice before this could be sent.
      { body: request, headers: { "X-Accepted-Terms": "true" }, timeoutMs: StartTimeoutMs },
      noteBalance,
    );
    if (answerFailed(start)) return fail(serviceErrorMessage(start.body, CouldNotQueue));
    const jobId = typeof start.body.job_id === "string" ? start.body.job_id : "";
    if (jobId === "") return fail(NoJobId);

    const finished = await followJob<Record<string, unknown>, string>(
      Follow,
      {
        // Only the HTTP status and the status word judge a poll; its `ok` is not looked at.
        poll: () =>
          pollDownloadStatus(
            `/api/archive/status/${jobSegment(jobId)}`,
            PollTimeoutMs,
            noteBalance,
            (answer) => answer.status < 400,
          ),
        show: (body) => {
          const status = typeof body.status === "string" ? body.status : "";
          view.setStage(stageText(status, "Preparing the file."));
          view.setPercent(progressPercent(body.progress));
          if (isFailedStatus(status)) return { ok: false, error: serviceErrorMessage(body, JobFailed) };
          if (isFinishedStatus(status)) return { ok: true, value: safeMp4Name(body.filename, timestampedName("youtube")) };
          return undefined;
        },
        givenUp: () => ({ ok: false, error: StillRunning }),
      },
      undefined,
      signal,
    );
    if (signal?.aborted) return;
    if (!finished.ok) return fail(finished.error);
    await saveFinishedFile(view, `/api/archive/result/${jobSegment(jobId)}`, finished.value, signal);
  } catch (error) {
    fail(thrownMessage(error, CouldNotSave));
  }
}

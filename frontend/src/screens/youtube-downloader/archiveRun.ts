import { answerFailed, requestJson, saveServiceFile } from "../../bridge/backend";
import { sleep } from "../../bridge/timing";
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
import { noteCreditsIn, type NoteBalance } from "../work-run/credits";
import type { DownloadView } from "../work-run/downloadView";

export const QualityChoices = ["720", "1080", "1440", "2160"] as const;
export type Quality = (typeof QualityChoices)[number];
export type Version = "original" | "modified";

// The job is followed by status requests `PollPaceMs` apart; the run ends on the
// `FailedPollsInARow`th failed one in a row, or after `PollPasses` with the job still running.
export const PollPasses = 160;
export const PollPaceMs = 1200;
export const PollTimeoutMs = 12_000;
export const FailedPollsInARow = 4;
const StartTimeoutMs = 30_000;

export const NotAYouTubeLink = `Paste a YouTube or ${YouTubeShortDomain} link.`;
export const AcceptFirst = "Accept the legal notice before downloading.";
const CouldNotQueue = "That YouTube video could not be queued.";
const NoJobId = "The download started without a job id. Retry.";
const JobFailed = "The YouTube download failed. Retry.";
const LostTrack = "Lost track of that download. Retry.";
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
export async function runYouTubeDownload(request: ArchiveRequest, view: DownloadView, noteBalance: NoteBalance): Promise<void> {
  const fail = (message: string) => {
    view.setError(message);
    view.setStage("");
  };

  try {
    await sleep(0);
    const start = await requestJson("POST", "/api/archive/download", {
      body: request,
      // The user ticked the notice before this could be sent.
      headers: { "X-Accepted-Terms": "true" },
      timeoutMs: StartTimeoutMs,
    });
    noteCreditsIn(start.body, noteBalance);
    if (answerFailed(start)) return fail(serviceErrorMessage(start.body, CouldNotQueue));
    const jobId = typeof start.body.job_id === "string" ? start.body.job_id : "";
    if (jobId === "") return fail(NoJobId);

    let failures = 0;
    for (let pass = 0; pass < PollPasses; pass += 1) {
      let reply;
      try {
        reply = await requestJson("GET", `/api/archive/status/${encodeURIComponent(jobId)}`, { timeoutMs: PollTimeoutMs });
      } catch (error) {
        failures += 1;
        if (failures >= FailedPollsInARow) return fail(thrownMessage(error, LostTrack));
        await sleep(PollPaceMs);
        continue;
      }
      noteCreditsIn(reply.body, noteBalance);
      if (reply.status >= 400) {
        failures += 1;
        if (failures >= FailedPollsInARow) return fail(serviceErrorMessage(reply.body, LostTrack));
        await sleep(PollPaceMs);
        continue;
      }
      // Only the HTTP status and the status word judge a poll; its `ok` is not looked at.
      failures = 0;
      const status = typeof reply.body.status === "string" ? reply.body.status : "";
      view.setStage(stageText(status, "Preparing the file."));
      view.setPercent(progressPercent(reply.body.progress));
      if (isFailedStatus(status)) return fail(serviceErrorMessage(reply.body, JobFailed));
      if (isFinishedStatus(status)) {
        view.setStage("Saving the file.");
        view.setPercent(100);
        const name = safeMp4Name(reply.body.filename, timestampedName("youtube"));
        view.setSavedPath(await saveServiceFile(`/api/archive/result/${encodeURIComponent(jobId)}`, name));
        view.setStage("Saved on this computer.");
        return;
      }
      await sleep(PollPaceMs);
    }
    fail(StillRunning);
  } catch (error) {
    fail(thrownMessage(error, CouldNotSave));
  }
}

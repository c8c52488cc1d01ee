/** Normalised job stage → the sentence shown in a progress line. */
export const StageWording: Readonly<Record<string, string>> = Object.freeze({
  queued: "Waiting in the queue.",
  "finding creators": "Looking through creators.",
  "verifying profiles": "Checking each profile.",
  "loading stats": "Loading follower counts.",
  ranking: "Ranking the matches.",
  complete: "Search finished.",
  "no handles found": "No creators matched that search.",
  "country filtered": "The country filter removed every match.",
  "follower filtered": "The follower filter removed every match.",
  "search blocked": "That search was blocked. Try a different phrase.",
  "direct username": "Looking up that username.",
  failed: "That step failed.",
  downloading: "Downloading the video.",
  processing: "Preparing the file.",
  resolving: "Opening the link.",
  fetching: "Fetching the video.",
  validating: "Checking the file.",
  ready: "Saving the file.",
  "ready to download": "Saving the file.",
  finished: "Saving the file.",
  completed: "Saving the file.",
  merged: "Saving the reaction.",
  merging: "Merging the reaction.",
  preparing: "Preparing the source video.",
  active: "Merging the reaction.",
  idle: "The source video is ready.",
  download: "Downloading the source video.",
  transcode: "Converting the source video.",
  encode: "Encoding the merge.",
  merge: "Merging the reaction.",
  done: "Saving the reaction.",
  fallback: "Saving the source video.",
  "fallback original": "Saving the source video.",
  error: "That step failed.",
  upload: "Sending the reaction.",
  recording: "Recording the reaction.",
  saved: "Saved on this computer.",
});

export function stageText(stage: unknown, fallback: string): string {
  if (typeof stage !== "string" || stage.trim() === "") return fallback;
  const trimmed = stage.trim();
  const key = trimmed.toLowerCase().replace(/[_-]+/g, " ").replace(/\s+/g, " ");
  if (Object.hasOwn(StageWording, key)) return StageWording[key];
  // Unknown internal codes (snake case, all capitals) mean nothing to the user.
  if (trimmed.includes("_") || trimmed === trimmed.toUpperCase()) return fallback;
  return trimmed.endsWith(".") ? trimmed : `${trimmed}.`;
}

const finishedStatuses = new Set(["finished", "completed", "ready", "merged", "fallback_original"]);
const failedStatuses = new Set(["error", "failed"]);

export function isFinishedStatus(status: unknown): boolean {
  return typeof status === "string" && finishedStatuses.has(status);
}

export function isFailedStatus(status: unknown): boolean {
  return typeof status === "string" && failedStatuses.has(status);
}

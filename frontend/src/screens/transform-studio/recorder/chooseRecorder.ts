import { codecRecorderFor, codecRecordingAvailable, loadMuxer } from "./codecRecorder";
import type { ReactionRecorderClass } from "./types";

function recordsWebm(Recorder: ReactionRecorderClass): boolean {
  return Recorder.isTypeSupported("video/webm") || Recorder.isTypeSupported("video/webm;codecs=vp9,opus");
}

function platformRecorder(): ReactionRecorderClass | undefined {
  return typeof MediaRecorder === "function" ? MediaRecorder : undefined;
}

/**
 * Whether a reaction is recorded by our WebCodecs recorder: the platform's own is
 * used where it records WebM (its video is known to work there), because a
 * platform recorder without WebM here falls back to an MP4 muxer that may never
 * finish.
 */
function usesCodecRecorder(Platform: ReactionRecorderClass | undefined): boolean {
  return !(Platform && recordsWebm(Platform)) && codecRecordingAvailable();
}

/** Starts loading what the recorder will need, so that a take starts without waiting for it. */
export function prepareReactionRecorder(): void {
  if (usesCodecRecorder(platformRecorder())) loadMuxer().catch(() => undefined);
}

/** The recorder for a reaction; undefined when the platform has none and ours cannot run. */
export function reactionRecorderClass(live: HTMLVideoElement): ReactionRecorderClass | undefined {
  const Platform = platformRecorder();
  return usesCodecRecorder(Platform) ? codecRecorderFor(live) : Platform;
}

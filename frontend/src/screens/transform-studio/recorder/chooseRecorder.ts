import { codecRecorderFor, codecRecordingAvailable, loadMuxer } from "./codecRecorder";
import type { ReactionRecorderClass } from "./types";

function recordsWebm(Recorder: ReactionRecorderClass): boolean {
  return Recorder.isTypeSupported("video/webm") || Recorder.isTypeSupported("video/webm;codecs=vp9,opus");
}

function needsCodecRecorder(): boolean {
  const Platform: ReactionRecorderClass | undefined = typeof MediaRecorder === "function" ? MediaRecorder : undefined;
  return !(Platform && recordsWebm(Platform)) && codecRecordingAvailable();
}

/** Starts loading what the recorder will need, so that a take starts without waiting for it. */
export function prepareReactionRecorder(): void {
  if (needsCodecRecorder()) loadMuxer().catch(() => undefined);
}

/**
 * The recorder for a reaction: the platform's own where it records WebM (its
 * video is known to work there); otherwise our WebCodecs recorder, because a
 * platform recorder without WebM here falls back to an MP4 muxer that may never
 * finish. Undefined when neither exists.
 */
export function reactionRecorderClass(live: HTMLVideoElement): ReactionRecorderClass | undefined {
  const Platform: ReactionRecorderClass | undefined = typeof MediaRecorder === "function" ? MediaRecorder : undefined;
  if (Platform && recordsWebm(Platform)) return Platform;
  if (codecRecordingAvailable()) return codecRecorderFor(live);
  return Platform;
}

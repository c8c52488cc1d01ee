import type { ReactionRecorderClass } from "./types";

const PreferredTypes = ["video/webm;codecs=vp9,opus", "video/webm"];

/** The first WebM form the recorder takes, or undefined to let it use its default. */
export function reactionMimeType(Recorder: Pick<ReactionRecorderClass, "isTypeSupported">): string | undefined {
  return PreferredTypes.find((type) => Recorder.isTypeSupported(type));
}

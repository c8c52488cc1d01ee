const VideoName = /\.(webm|mp4|m4v|mkv|mov)$/i;

export const NotAVideoSentence = "Drop a video file to use it as the reaction.";

/** The first dropped file that is a video (by type, or by name when the desktop gave no type). */
export function droppedVideo(files: ArrayLike<File>): File | undefined {
  return Array.from(files).find((file) => file.type.startsWith("video/") || (file.type === "" && VideoName.test(file.name)));
}

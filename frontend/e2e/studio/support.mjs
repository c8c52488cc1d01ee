// Shared pieces of the Transform Studio end-to-end tests: the stand-in service with fast jobs, media
// probes and small clips made by the stand-in service's own clip recipe.
import { execFile } from "node:child_process";
import path from "node:path";
import { promisify } from "node:util";
import { buildDir, startDevservice } from "../harness/desktop.mjs";

export { buildDir, makeHome, sleep, startDesktop, waitFor } from "../harness/desktop.mjs";

const run = promisify(execFile);

// The stand-in service's YouTube source at its default quality.
export const SourceSize = { width: 192, height: 108 };
export const SourceLink = "https://youtu.be/studio-e2e";

/**
 * Starts the stand-in service with its test controls and jobs ten times faster than the real
 * service's, so a merge takes seconds. By default it listens on the port the desktop program was
 * built to talk to; port 0 picks a free one (enough for Chromium, which is given the origin).
 */
export async function startFastService(options) {
  const service = await startDevservice(options);
  const response = await fetch(service.url("/__test/speed"), {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ factor: 10 }),
  });
  if (!response.ok) throw new Error(`speed control: ${response.status}`);
  return service;
}

/** The first video and audio streams of a media file, as ffprobe reads them. */
export async function probe(file) {
  const { stdout } = await run("ffprobe", [
    "-v",
    "error",
    "-show_entries",
    "stream=codec_type,codec_name,width,height:format=duration",
    "-of",
    "json",
    file,
  ]);
  const info = JSON.parse(stdout);
  return {
    video: info.streams.find((stream) => stream.codec_type === "video"),
    audio: info.streams.find((stream) => stream.codec_type === "audio"),
    duration: Number(info.format?.duration) || (await lastPacketEnd(file)),
  };
}

/** Where the last packet of a media file ends, for a file whose header gives no length (a WebM of Chromium's own recorder). */
async function lastPacketEnd(file) {
  const { stdout } = await run(
    "ffprobe",
    ["-v", "error", "-show_entries", "packet=pts_time,duration_time", "-of", "csv=p=0", file],
    {
      maxBuffer: 16 << 20,
    },
  );
  return Math.max(
    ...stdout
      .split("\n")
      .filter(Boolean)
      .map((line) => line.split(",").reduce((sum, part) => sum + (Number(part) || 0), 0)),
  );
}

/** A short MP4 test clip of the given size with a tone, standing in for a reaction file. */
export async function makeClip(file, width, height) {
  await run(path.join(buildDir, "bin", "quarn-devservice"), ["--make-clip", file, "--clip-size", `${width}x${height}`]);
  return file;
}

/** The merged width of a split screen: the source beside the reaction scaled to the source's height. */
export function splitWidth(reaction) {
  return SourceSize.width + Math.round((reaction.width * SourceSize.height) / reaction.height / 2) * 2;
}

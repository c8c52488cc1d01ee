/*
 * Builds ffmpeg argument lists for synthetic clips and runs them through run_program().
 * test_clip_command() joins the shared prefix, two generated inputs, the clip's own arguments, an
 * encoding and the output path. make_test_clip() runs that command under a time limit and deletes
 * the log on success.
 */
#include "test_clip.h"

#include <chrono>

#include "process_spawn.h"

namespace devservice {
namespace {

// Far more than a few seconds of small video take; a stuck ffmpeg must not hold its caller for ever.
constexpr std::chrono::seconds kTimeLimit{90};

void append(std::vector<std::string>& args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
}

}  // namespace

std::vector<std::string> ffmpeg_prefix() { return {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"}; }

std::vector<std::string> mp4_encoding() {
  return {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",   "-c:a",
          "aac",  "-b:a",    "64k",     "-threads",  "1",        "-movflags", "+faststart"};
}

std::vector<std::string> test_clip_command(const TestClip& clip, const std::filesystem::path& output) {
  const std::string seconds = std::to_string(clip.seconds);
  auto args = ffmpeg_prefix();
  // The default clip asks for "testsrc2=size=320x240:rate=24:duration=3". Both inputs get the same
  // duration, so picture and tone end together.
  append(args, {"-f", "lavfi", "-i",
                "testsrc2=size=" + std::to_string(clip.width) + "x" + std::to_string(clip.height) +
                    ":rate=24:duration=" + seconds,
                "-f", "lavfi", "-i",
                "sine=frequency=" + std::to_string(clip.tone_hz) + ":sample_rate=44100:duration=" + seconds});
  // These come after both inputs and before the output path, because ffmpeg applies options to the
  // next file named.
  append(args, clip.filters);
  if (output.extension() == ".webm") {
    append(args, {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-c:a", "libopus"});
  } else {
    append(args, mp4_encoding());
  }
  args.push_back(output.string());
  return args;
}

bool make_test_clip(const TestClip& clip, const std::filesystem::path& output) {
  // A bare file name has an empty parent path, which cannot be entered as a directory, so "."
  // stands for it.
  const auto folder = output.parent_path().empty() ? std::filesystem::path(".") : output.parent_path();
  // concat() adds to the name without replacing the extension: "a.mp4" gives "a.mp4.ffmpeg.log",
  // so clips differing only in extension have separate logs.
  const auto log = std::filesystem::path(output).concat(".ffmpeg.log");
  if (!run_program(test_clip_command(clip, output), folder, log, kTimeLimit)) return false;
  std::error_code ignored;
  // The error_code form does not throw, so a log that cannot be removed does not turn a finished
  // clip into a failure.
  std::filesystem::remove(log, ignored);  // kept only to say why a clip could not be made
  return true;
}

}  // namespace devservice

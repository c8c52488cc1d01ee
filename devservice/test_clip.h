#pragma once
// The one ffmpeg recipe for test-pattern clips with a tone: the videos the service serves, the reactions
// the tests upload, and the clips the end-to-end tests pick as files (through `--make-clip`).
#include <filesystem>
#include <string>
#include <vector>

namespace devservice {

struct TestClip {
  int width = 320;
  int height = 240;
  int seconds = 3;
  int tone_hz = 660;
  std::vector<std::string> filters;  // more ffmpeg arguments, placed between the inputs and the encoding
};

// ffmpeg quietly overwriting its output, never reading the terminal.
std::vector<std::string> ffmpeg_prefix();
// H.264 and AAC in an MP4 that players can start before the whole file has arrived; the output path follows.
std::vector<std::string> mp4_encoding();
// The whole command writing `clip` to `output`: a WebM (VP9, Opus) for a ".webm" output, else an MP4.
std::vector<std::string> test_clip_command(const TestClip& clip, const std::filesystem::path& output);
// Runs that command in the output's folder; true when the clip was made. When it was not, ffmpeg's
// complaint is in a file beside the output, named after it with ".ffmpeg.log" added.
bool make_test_clip(const TestClip& clip, const std::filesystem::path& output);

}  // namespace devservice

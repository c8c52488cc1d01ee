#include "media.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "process_spawn.h"
#include "test_clip.h"

namespace devservice {
namespace {

constexpr int kClipSeconds = 3;
constexpr int kWorkers = 2;
// Far more than a few seconds of small video take; a stuck ffmpeg must not hold a worker for ever.
constexpr std::chrono::seconds kFfmpegTimeLimit{90};

struct Size {
  int width;
  int height;
};

constexpr Size kTiktokSize{180, 320};

// Small stand-ins for the qualities a client asks for: one tenth of each height, 16:9.
Size youtube_size(const std::string& quality) {
  if (quality == "720") return {128, 72};
  if (quality == "1440") return {256, 144};
  if (quality == "2160") return {384, 216};
  return {192, 108};
}

void append(std::vector<std::string>& args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
}

std::filesystem::path make_private_folder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/quarn-devservice-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("could not create a temporary folder");
  return pattern;
}

// Both pictures are brought to one frame rate first: recorded WebM carries millisecond time stamps, and
// without a common rate the composition would duplicate frames without end.
std::string merge_graph(const MergeRequest& request) {
  const auto& source = request.source;
  std::string graph;
  if (request.picture_in_picture) {
    const int inset_width = std::max(2, source.width / 4 / 2 * 2);
    graph = "[0:v]fps=24,format=yuv420p,setsar=1[s];[1:v]fps=24,scale=" + std::to_string(inset_width) +
            ":-2,format=yuv420p,setsar=1[r];[s][r]overlay=W-w-6:H-h-6:eof_action=pass[m]";
  } else {
    const std::string height = std::to_string(source.height);
    graph = "[0:v]fps=24,scale=-2:" + height + ",format=yuv420p,setsar=1[s];[1:v]fps=24,scale=-2:" + height +
            ",format=yuv420p,setsar=1[r];[s][r]hstack=inputs=2[m]";
  }
  if (request.commentary.empty()) return graph + ";[m]null[v]";
  const int font_size = std::max(10, source.height / 16);
  // The text comes from a file in the merge's own folder, so nothing the user typed is parsed as filter syntax.
  return graph +
         ";[m]drawtext=textfile=commentary.txt:expansion=none:fontcolor=white:fontsize=" + std::to_string(font_size) +
         ":box=1:boxcolor=black@0.5:x=(w-text_w)/2:y=6[v]";
}

// A clip is made again when its file is gone, for instance removed by a temporary-folder cleaner.
bool still_usable(const MediaFuture& clip) {
  if (clip.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return true;
  std::error_code ec;
  return clip.get() && std::filesystem::exists(*clip.get(), ec);
}

}  // namespace

MediaStore::MediaStore() : folder_(make_private_folder()) {
  for (int i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { work_loop(); });
}

MediaStore::~MediaStore() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void MediaStore::work_loop() {
  for (;;) {
    std::packaged_task<MediaFile()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

MediaFuture MediaStore::submit(std::function<MediaFile()> work) {
  std::packaged_task<MediaFile()> task(std::move(work));
  MediaFuture result = task.get_future().share();
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
  return result;
}

MediaFuture MediaStore::cached(const std::string& key, const TestClip& clip) {
  std::lock_guard lock(mutex_);
  if (auto it = clips_.find(key); it != clips_.end()) {
    if (still_usable(it->second)) return it->second;
    clips_.erase(it);
  }
  const auto final_path = folder_ / (key + ".mp4");
  const auto partial_path = folder_ / (key + ".partial.mp4");
  std::packaged_task<MediaFile()> task(
      [this, args = test_clip_command(clip, partial_path), final_path, partial_path]() -> MediaFile {
        std::error_code ignored;
        std::filesystem::create_directories(folder_, ignored);
        if (!run_program(args, folder_, folder_ / "ffmpeg.log", kFfmpegTimeLimit)) return std::nullopt;
        std::error_code ec;
        std::filesystem::rename(partial_path, final_path, ec);
        return ec ? MediaFile{} : MediaFile{final_path};
      });
  MediaFuture result = task.get_future().share();
  queue_.push_back(std::move(task));
  clips_.emplace(key, result);
  wake_.notify_one();
  return result;
}

SourceClip MediaStore::tiktok_clip(double speed) {
  const bool faster = speed > 1.0;
  TestClip clip{kTiktokSize.width, kTiktokSize.height, kClipSeconds, 440, {}};
  if (faster)
    clip.filters = {"-filter_complex", "[0:v]setpts=PTS/1.2[v];[1:a]atempo=1.2[a]", "-map", "[v]", "-map", "[a]"};
  const double seconds = faster ? kClipSeconds / 1.2 : kClipSeconds;
  return {cached(faster ? "tiktok-1.2x" : "tiktok", clip), kTiktokSize.width, kTiktokSize.height, seconds};
}

SourceClip MediaStore::youtube_clip(const std::string& quality, bool modified) {
  const Size size = youtube_size(quality);
  TestClip clip{size.width, size.height, kClipSeconds, 523, {}};
  if (modified) clip.filters = {"-vf", "hflip,hue=s=0"};
  const std::string key = "youtube-" + std::to_string(size.height) + (modified ? "-modified" : "");
  return {cached(key, clip), size.width, size.height, kClipSeconds};
}

MediaFuture MediaStore::merge(MergeRequest request) {
  const auto work_dir = folder_ / ("merge-" + request.name);
  return submit([request = std::move(request), work_dir]() -> MediaFile {
    const MediaFile source = request.source.file.get();
    if (!source) return std::nullopt;
    std::error_code ec;
    std::filesystem::create_directories(work_dir, ec);
    if (ec) return std::nullopt;
    std::ofstream(work_dir / "reaction.bin", std::ios::binary) << request.reaction_bytes;
    if (!request.commentary.empty()) std::ofstream(work_dir / "commentary.txt", std::ios::binary) << request.commentary;

    auto args = ffmpeg_prefix();
    append(args, {"-i", source->string(), "-i", "reaction.bin", "-filter_complex", merge_graph(request), "-map", "[v]",
                  "-map", "0:a?", "-t", std::to_string(request.source.seconds)});
    // The stacked picture has no fixed rate when the two frame rates differ; a constant-rate output
    // would then be filled at the time base's rate (a million frames a second for WebM).
    append(args, {"-fps_mode", "vfr"});
    append(args, mp4_encoding());
    args.push_back("merged.mp4");
    if (!run_program(args, work_dir, work_dir / "ffmpeg.log", kFfmpegTimeLimit)) return std::nullopt;
    return work_dir / "merged.mp4";
  });
}

}  // namespace devservice

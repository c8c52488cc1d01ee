#pragma once
// Real, playable MP4 files made with ffmpeg in a private temporary folder: the base clips that jobs
// serve (made once per process and cached) and reaction merges.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "test_clip.h"

namespace devservice {

using MediaFile = std::optional<std::filesystem::path>;  // absent when ffmpeg could not make the file
using MediaFuture = std::shared_future<MediaFile>;

// A source clip and the picture size a merge composes against.
struct SourceClip {
  MediaFuture file;
  int width = 0;
  int height = 0;
  double seconds = 0;
};

struct MergeRequest {
  SourceClip source;
  std::string reaction_bytes;
  bool picture_in_picture = false;
  std::string commentary;  // burned in at the top when not empty
  std::string name;        // unique per merge, names its working folder
};

class MediaStore {
 public:
  MediaStore();
  ~MediaStore();  // finishes queued work, then removes the folder
  MediaStore(const MediaStore&) = delete;
  MediaStore& operator=(const MediaStore&) = delete;

  SourceClip tiktok_clip(double speed);
  SourceClip youtube_clip(const std::string& quality, bool modified);
  // The composed MP4, or absent when ffmpeg cannot read the reaction (the caller falls back).
  MediaFuture merge(MergeRequest request);

  const std::filesystem::path& folder() const { return folder_; }

 private:
  MediaFuture cached(const std::string& key, const TestClip& clip);
  MediaFuture submit(std::function<MediaFile()> work);
  void work_loop();

  std::filesystem::path folder_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::packaged_task<MediaFile()>> queue_;
  std::map<std::string, MediaFuture> clips_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace devservice

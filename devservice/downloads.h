#pragma once
// Download jobs: TikTok videos at speed 1 or 1.2, and YouTube archive jobs by version and quality.
// A job moves through its statuses over a few seconds of service time, then serves a real MP4.
#include <cstdint>
#include <map>
#include <string>

#include "ledger.h"
#include "media.h"
#include "router.h"

namespace devservice {

enum class DownloadKind { tiktok, archive };

struct DownloadJob {
  std::string id;
  std::string account_id;
  DownloadKind kind = DownloadKind::tiktok;
  std::string url;
  std::string filename;
  double speed = 1.0;
  std::string option;   // archive: "original" or "modified"
  std::string quality;  // archive: "720", "1080", "1440" or "2160"
  int64_t started_ms = 0;
  bool fails = false;  // the link asked for a failure
  SourceClip clip;
  Charge charge;
};

struct DownloadJobs {
  std::map<std::string, DownloadJob> jobs;
};

// Where a job stands at a moment of service time.
struct DownloadView {
  std::string status;
  int progress = 0;
  bool ready = false;
  bool failed = false;
  std::string error;
};

DownloadView download_view(const DownloadJob& job, int64_t elapsed_ms);

void add_download_routes(Router& router);
void settle_downloads(ServiceState& state);  // with the state's lock held

}  // namespace devservice

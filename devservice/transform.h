#pragma once
// Transform Studio: preparing a source video (the prepare request answers only once it is ready, and its
// status can be read meanwhile by the client's prepare id), then merging an uploaded reaction with it.
#include <cstdint>
#include <map>
#include <string>

#include "ledger.h"
#include "media.h"
#include "router.h"

namespace devservice {

struct TransformJob {
  std::string id;
  std::string prepare_id;
  std::string account_id;
  std::string platform;
  int64_t prepare_started_ms = 0;
  bool prepare_fails = false;
  SourceClip source;

  int merges_started = 0;
  int64_t merge_started_ms = 0;
  MediaFuture merged;  // valid once a merge has started
  Charge charge;
};

struct TransformJobs {
  std::map<std::string, TransformJob> jobs;
  std::map<std::string, std::string> by_prepare_id;
};

// Where a job stands at a moment of service time.
struct TransformView {
  std::string status;
  std::string stage;
  int progress = 0;
  bool prepared = false;
  bool prepare_failed = false;
  bool merging = false;
  bool merged = false;
  bool fallback = false;
};

TransformView transform_view(const TransformJob& job, int64_t now_ms);

void add_transform_routes(Router& router);
void settle_transforms(ServiceState& state);  // with the state's lock held

}  // namespace devservice

#pragma once
// TikTok creator discovery: a search run stays pending for a few seconds of service time, moves
// through its stage words, reports the rows found so far, and ends with ranked items.
#include <cstdint>
#include <map>
#include <string>

#include "creators.h"
#include "http_reply.h"
#include "ledger.h"
#include "router.h"

namespace devservice {

struct DiscoveryRun {
  std::string id;
  std::string account_id;
  std::string query;
  int64_t started_ms = 0;
  CreatorSearch search;
  Charge charge;
};

struct DiscoveryRuns {
  std::map<std::string, DiscoveryRun> runs;
};

// The run's answer at `elapsed_ms` of service time, sorted by "fit" or "followers".
Json discovery_run_json(const DiscoveryRun& run, int64_t elapsed_ms, const std::string& sort);
bool discovery_run_ended(const DiscoveryRun& run, int64_t elapsed_ms);

void add_discovery_routes(Router& router);
void settle_discovery(ServiceState& state);  // with the state's lock held

}  // namespace devservice

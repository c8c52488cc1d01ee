#pragma once
// Everything the service keeps, all in memory. One lock guards the accounts, credits and work; the
// clock, the media store and the test controls guard themselves.
#include <mutex>

#include "accounts.h"
#include "channels.h"
#include "creators.h"
#include "discovery.h"
#include "downloads.h"
#include "ledger.h"
#include "media.h"
#include "options.h"
#include "test_controls.h"
#include "transform.h"
#include "virtual_clock.h"

namespace devservice {

struct ServiceState {
  explicit ServiceState(Options opts)
      : options(std::move(opts)),
        accounts(options.demo_password, options.whatsapp_code),
        result_limit(options.result_limit) {}

  // Back to the state at start: demo accounts, balances, no sessions, no work, no faults, speed 1.
  void reset();
  // Settles the credits of work that has ended. Call with `mutex` held.
  void settle_all();
  // The most creators a TikTok search reports, and the most channels a YouTube search may ask for.
  // Call with `mutex` held.
  size_t creator_result_limit() const;
  int channel_result_cap() const;

  const Options options;
  std::mutex mutex;
  AccountBook accounts;
  Ledger ledger;
  DiscoveryRuns discovery;
  DownloadJobs downloads;
  TransformJobs transforms;
  // --result-limit, or what a test set since; empty: each finder's own default.
  std::optional<int> result_limit;

  VirtualClock clock;
  TestControls controls;
  MediaStore media;
  const CreatorCatalogue creators;
  const ChannelCatalogue channels;
};

}  // namespace devservice

/*
 * Puts the shared state back to its starting point, settles ended work and resolves the result
 * limits.
 */
#include "service_state.h"

namespace devservice {

void ServiceState::reset() {
  {
    std::lock_guard lock(mutex);
    accounts.reset();
    ledger.reset();
    discovery = {};
    downloads = {};
    transforms = {};
    // Returns to the command-line value, which may be empty, so a limit set by a test does not
    // outlast the reset.
    result_limit = options.result_limit;
  }
  controls.reset();
  clock.set_factor(1.0);
}

void ServiceState::settle_all() {
  settle_discovery(*this);
  settle_downloads(*this);
  settle_transforms(*this);
}

size_t ServiceState::creator_result_limit() const {
  return result_limit ? static_cast<size_t>(*result_limit) : CreatorCatalogue::kDefaultResultLimit;
}

int ServiceState::channel_result_cap() const { return result_limit.value_or(ChannelCatalogue::kDefaultMaxLimit); }

}  // namespace devservice

/*
 * Restores the starting state and settles ended work; reset() releases the mutex before it resets
 * the controls and clock.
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
  }
  controls.reset();
  clock.set_factor(1.0);
}

void ServiceState::settle_all() {
  settle_discovery(*this);
  settle_downloads(*this);
  settle_transforms(*this);
}

}  // namespace devservice

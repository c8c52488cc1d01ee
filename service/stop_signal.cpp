/*
 * Runs the wake-ups under the same mutex that guards their registration and removal, so none runs
 * after its registration is destroyed, and a wake-up must not add or remove registrations itself.
 */
#include "service/stop_signal.h"

namespace quarn {

void StopSignal::stop() {
  std::lock_guard lock(mutex_);
  if (stopped_.exchange(true, std::memory_order_acq_rel)) return;
  for (const auto& [id, wake] : wakes_) wake();
}

StopSignal::Registration StopSignal::on_stop(Wake wake) {
  std::lock_guard lock(mutex_);
  const std::uint64_t id = next_id_++;
  wakes_.emplace(id, std::move(wake));
  return Registration(*this, id);
}

StopSignal::Registration::~Registration() {
  std::lock_guard lock(signal_->mutex_);
  signal_->wakes_.erase(id_);
}

}  // namespace quarn

/*
 * Turns steady real time into scaled service time: a base plus the real time since the last factor
 * change, multiplied by the factor.
 */
#include "virtual_clock.h"

#include <algorithm>
#include <cmath>

namespace devservice {

VirtualClock::VirtualClock() : real_base_(Steady::now()) {}

int64_t VirtualClock::now_ms() const {
  std::lock_guard lock(mutex_);
  const double real_ms = std::chrono::duration<double, std::milli>(Steady::now() - real_base_).count();
  return static_cast<int64_t>(service_base_ms_ + real_ms * factor_);
}

void VirtualClock::set_factor(double factor) {
  std::lock_guard lock(mutex_);
  const auto now = Steady::now();
  // Banks the time run at the old factor, so now_ms() does not jump: 1000 ms at 1 and then 100 ms
  // at 10 give 2000.
  service_base_ms_ += std::chrono::duration<double, std::milli>(now - real_base_).count() * factor_;
  real_base_ = now;
  factor_ = std::clamp(factor, 0.1, 1000.0);
}

double VirtualClock::factor() const {
  std::lock_guard lock(mutex_);
  return factor_;
}

int64_t VirtualClock::real_ms_for(int64_t service_ms) const {
  std::lock_guard lock(mutex_);
  return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(static_cast<double>(service_ms) / factor_)));
}

}  // namespace devservice

#pragma once
// The service's own time line. Jobs and searches measure their progress on it, so tests can make all
// work run faster by raising the speed factor, even while that work is under way.
#include <chrono>
#include <cstdint>
#include <mutex>

namespace devservice {

class VirtualClock {
 public:
  VirtualClock();
  // Milliseconds of service time since the clock was made.
  int64_t now_ms() const;
  // Service time runs `factor` times as fast as real time from now on (clamped to 0.1..1000).
  void set_factor(double factor);
  double factor() const;
  // Real milliseconds that `service_ms` of service time take at the current factor (at least 1).
  int64_t real_ms_for(int64_t service_ms) const;

 private:
  using Steady = std::chrono::steady_clock;
  mutable std::mutex mutex_;
  Steady::time_point real_base_;
  double service_base_ms_ = 0;
  double factor_ = 1.0;
};

}  // namespace devservice

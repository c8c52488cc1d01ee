#pragma once
// The program is closing: every transfer in flight ends now and no new one starts. Waiters
// register a wake-up so that one blocked in a poll notices at once, not at its next time-out.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace quarn {

class StopSignal {
 public:
  using Wake = std::function<void()>;

  // Sets the signal and runs every registered wake-up. Later calls do nothing.
  void stop();
  bool stopped() const { return stopped_.load(std::memory_order_acquire); }

  // Registers `wake` until the returned registration goes; `wake` must not throw.
  class Registration {
   public:
    Registration(StopSignal& signal, std::uint64_t id) : signal_(&signal), id_(id) {}
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration();

   private:
    StopSignal* signal_;
    std::uint64_t id_;
  };
  Registration on_stop(Wake wake);

 private:
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  std::uint64_t next_id_ = 0;
  std::map<std::uint64_t, Wake> wakes_;
};

using StopHandle = std::shared_ptr<StopSignal>;

}  // namespace quarn

#pragma once
// A one-way gate for holding server handlers open until a test lets them go, and counting how
// many are waiting at it.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quarn::test {

class Gate {
 public:
  // Blocks until open() (or the safety time-out, so a failing test cannot hang for ever).
  void wait(std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait_for(lock, limit, [&] { return open_; });
    --waiting_;
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Blocks until `count` callers are waiting; false on the safety time-out.
  bool await_waiting(int count, std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return waiting_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool open_ = false;
};

}  // namespace quarn::test

#pragma once
// A value behind a mutex that becomes unusable for good when a holder fails midway.
#include <mutex>
#include <utility>

namespace quarn {

template <class T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  // Runs fn(value) under the lock. Returns false, running nothing, when the lock is unusable.
  // When fn throws, the guarded value may be half-changed: the lock becomes unusable and the
  // exception propagates to the caller.
  template <class F>
  bool with(F&& fn) {
    std::lock_guard lock(mutex_);
    if (unusable_) return false;
    try {
      std::forward<F>(fn)(value_);
    } catch (...) {
      unusable_ = true;
      throw;
    }
    return true;
  }

 private:
  std::mutex mutex_;
  bool unusable_ = false;
  T value_{};
};

}  // namespace quarn

#pragma once
// An owned file descriptor, closed when dropped.
#include <cstddef>
#include <utility>

namespace quarn {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now; false when closing reports an error (a delayed write failure, for one).
  bool close_checked();
  void reset();

 private:
  int fd_ = -1;
};

// Writes all of `data`, retrying short writes and interruptions.
bool write_all(int fd, const void* data, std::size_t size);

}  // namespace quarn

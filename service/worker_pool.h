#pragma once
// Threads for the task commands. A task never waits in a queue behind another task's network or
// disk wait: when no worker is idle, a new one starts. Workers idle for a while retire.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quarn {

class WorkerPool {
 public:
  explicit WorkerPool(std::chrono::milliseconds idle_retirement = std::chrono::seconds(30));
  ~WorkerPool();  // runs every task already posted, then joins the workers
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void post(std::function<void()> task);
  std::size_t worker_count() const;

 private:
  void work();
  void join_retired_locked();

  const std::chrono::milliseconds idle_retirement_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> workers_;
  std::vector<std::thread::id> retired_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace quarn

#pragma once
// Threads for the task commands. A task starts at once while fewer than `max_workers` tasks run:
// an idle worker takes it, or a new one starts. Past the bound, tasks wait in order for a worker.
// Workers idle for a while retire.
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
  // The page keeps a handful of calls in flight (polls, saves, one upload piece at a time); 64
  // leaves ample room for that while 1,000 calls at once cannot run the process out of threads.
  static constexpr std::size_t kDefaultMaxWorkers = 64;

  explicit WorkerPool(std::chrono::milliseconds idle_retirement = std::chrono::seconds(30),
                      std::size_t max_workers = kDefaultMaxWorkers);
  ~WorkerPool();  // runs every task already posted, then joins the workers
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // False, and the task is dropped, when it cannot be scheduled: no worker exists and none can be
  // started (the system is out of threads or memory). Never throws.
  bool post(std::function<void()> task) noexcept;
  std::size_t worker_count() const;

 private:
  void work();
  void join_retired_locked();

  const std::chrono::milliseconds idle_retirement_;
  const std::size_t max_workers_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> workers_;
  std::vector<std::thread::id> retired_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace quarn

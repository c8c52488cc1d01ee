#include "commands/worker_pool.h"

#include <algorithm>
#include <system_error>

namespace quarn {

WorkerPool::WorkerPool(std::chrono::milliseconds idle_retirement, std::size_t max_workers)
    : idle_retirement_(idle_retirement), max_workers_(max_workers) {}

WorkerPool::~WorkerPool() {
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    workers = std::move(workers_);
  }
  wake_.notify_all();
  for (auto& worker : workers) worker.join();
}

bool WorkerPool::post(std::function<void()> task) noexcept {
  std::lock_guard lock(mutex_);
  join_retired_locked();
  try {
    tasks_.push_back(std::move(task));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Idle workers outnumbering queued tasks will take this one at once; so will the next free
  // worker when the pool is full.
  if (idle_ >= tasks_.size() || workers_.size() >= max_workers_) {
    wake_.notify_one();
    return true;
  }
  try {
    workers_.emplace_back([this] { work(); });
  } catch (const std::exception&) {
    // Out of threads: a busy worker takes the task when it is free. With no worker at all the
    // task could never run, so the caller hears of it instead.
    if (workers_.empty()) {
      tasks_.pop_back();
      return false;
    }
  }
  return true;
}

std::size_t WorkerPool::worker_count() const {
  std::lock_guard lock(mutex_);
  return workers_.size() - retired_.size();
}

void WorkerPool::join_retired_locked() {
  for (const auto id : retired_) {
    const auto it =
        std::find_if(workers_.begin(), workers_.end(), [&](const std::thread& t) { return t.get_id() == id; });
    if (it == workers_.end()) continue;
    it->join();  // the thread has left work(); this returns at once
    workers_.erase(it);
  }
  retired_.clear();
}

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    const bool woken = wake_.wait_for(lock, idle_retirement_, [&] { return stopping_ || !tasks_.empty(); });
    --idle_;
    if (tasks_.empty()) {
      if (stopping_ || !woken) {
        if (!stopping_) retired_.push_back(std::this_thread::get_id());
        return;
      }
      continue;
    }
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
}

}  // namespace quarn

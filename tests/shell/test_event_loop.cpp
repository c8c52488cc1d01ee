/*
 * Other threads' work for the main thread waits in a mutex-guarded deque until a test pumps it in
 * order, while work posted on the main thread itself runs at once, past the queue.
 */
#include "test_event_loop.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "shell/event_loop.h"

namespace quarn::shell {

namespace {

// Static initialisation runs on the thread that later runs the tests.
const std::thread::id main_thread = std::this_thread::get_id();
std::mutex mutex;
std::condition_variable queued;
std::deque<std::function<void()>> tasks;

}  // namespace

void on_main_thread(std::function<void()> task) {
  if (std::this_thread::get_id() == main_thread) {
    task();
    return;
  }
  std::lock_guard lock(mutex);
  tasks.push_back(std::move(task));
  queued.notify_all();
}

void quit_event_loop() {}

bool testing::pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    std::unique_lock lock(mutex);
    if (!queued.wait_until(lock, end, [] { return !tasks.empty(); })) return done();
    std::function<void()> task = std::move(tasks.front());
    tasks.pop_front();
    // Unlocked before the task runs, so a task waiting on a thread that is itself posting work
    // cannot deadlock.
    lock.unlock();
    task();
  }
  return true;
}

}  // namespace quarn::shell

// Task commands never queue behind one another's network waits.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "commands/backend.h"
#include "commands/worker_pool.h"
#include "gate.h"
#include "loopback_server.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;

// Checks that a call still gets through while sixteen others wait on the server, that an idle
// worker goes away and is replaced when work comes, and that a pool finishes its posted tasks
// before it is destroyed. The first test goes through Backend and a loopback server, whose held
// handlers wait at a gate; the other two drive WorkerPool directly.
TEST(WorkerPool, SeventeenthCallAnswersWhileSixteenAreHeld) {
  quarn::test::Gate held;  // outlives the server, whose handlers wait at it
  quarn::test::LoopbackServer server;
  server.http().Get("/held", [&](const httplib::Request&, httplib::Response& res) {
    held.wait();
    res.set_content("{}", "application/json");
  });
  server.http().Get("/quick", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"quick":true})", "application/json");
  });
  server.start();
  Backend backend(server.origin());

  std::vector<std::future<void>> held_calls;
  for (int i = 0; i < 16; ++i) {
    // The callback shares ownership of the promise, because the answer comes long after this pass
    // of the loop has ended.
    auto done = std::make_shared<std::promise<void>>();
    held_calls.push_back(done->get_future());
    backend.dispatch("http_json", {{"method", "GET"}, {"path", "/held"}},
                     [done](const CommandResult&) { done->set_value(); });
  }
  // Without this wait the quick call could run before the sixteen are held, and its time would
  // prove nothing.
  ASSERT_TRUE(held.await_waiting(16));

  const auto start = std::chrono::steady_clock::now();
  const CommandResult quick = backend.call("http_json", {{"method", "GET"}, {"path", "/quick"}});
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Opened before the checks, so the held calls can finish whatever the quick one returned.
  held.open();
  EXPECT_TRUE(quick.ok) << quick.error;
  EXPECT_LT(elapsed, 1s);
  for (auto& call : held_calls) EXPECT_EQ(call.wait_for(10s), std::future_status::ready);
}

TEST(WorkerPool, IdleWorkersRetire) {
  WorkerPool pool(50ms);
  std::promise<void> ran;
  pool.post([&] { ran.set_value(); });
  ran.get_future().wait();
  EXPECT_EQ(pool.worker_count(), 1u);
  // Six times the 50 ms idle limit, which leaves room for a slow machine.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(pool.worker_count(), 0u);
  std::promise<void> again;
  pool.post([&] { again.set_value(); });  // a fresh worker takes it
  EXPECT_EQ(again.get_future().wait_for(5s), std::future_status::ready);
}

TEST(WorkerPool, DrainsPostedTasksBeforeItGoes) {
  std::atomic<int> done{0};
  {
    WorkerPool pool;
    for (int i = 0; i < 50; ++i) {
      pool.post([&] {
        std::this_thread::sleep_for(1ms);
        ++done;
      });
    }
  }
  // The closing brace above destroys the pool, so 50 is reached only if the destructor waits for
  // the queue.
  EXPECT_EQ(done, 50);
}

}  // namespace
}  // namespace quarn

// The test servers keep serving when a signal interrupts one of their threads. A fuzzing engine's
// timer handler is installed without SA_RESTART, so a blocking call in whichever thread takes the
// signal fails with EINTR; a server that took that as its end left every later request of the run
// waiting for an answer that never came.
// They also send every answer at once: a write held back until the client acknowledges the one
// before it waits out the client's delayed acknowledgement, and every timing figure measures that.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "loopback_server.h"
#include "raw_http_server.h"
#include "tcp_connections.h"

namespace quarn::test {
namespace {

void ignore_signal(int) {}

// Handles SIGALRM as a fuzzing engine's timer does: a handler without SA_RESTART.
struct AlarmHandler {
  struct sigaction previous {};
  AlarmHandler() {
    struct sigaction action {};
    action.sa_handler = &ignore_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &previous);
  }
  ~AlarmHandler() { sigaction(SIGALRM, &previous, nullptr); }
  AlarmHandler(const AlarmHandler&) = delete;
  AlarmHandler& operator=(const AlarmHandler&) = delete;
};

// Interrupts every thread of the process but the calling one, a few times over, so that a server
// thread waiting for a connection or for bytes takes the signal there.
void interrupt_other_threads() {
  const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
  for (int round = 0; round < 3; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      const auto thread = static_cast<pid_t>(std::stol(task.path().filename().string()));
      if (thread != self) ::syscall(SYS_tgkill, ::getpid(), thread, SIGALRM);
    }
  }
}

std::string fetch(const std::string& origin) {
  httplib::Client client(origin);
  client.set_read_timeout(std::chrono::seconds(5));
  const auto answer = client.Get("/");
  return answer ? answer->body : "no answer";
}

TEST(TestServers, KeepServingAfterASignalInterruptsAWait) {
  const AlarmHandler handler;
  RawHttpServer raw([](const std::string&) { return std::string("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nraw"); },
                    AfterAnswer::close);
  test::LoopbackServer loopback;
  loopback.http().Get("/",
                      [](const httplib::Request&, httplib::Response& res) { res.set_content("lib", "text/plain"); });
  loopback.start();

  interrupt_other_threads();

  EXPECT_EQ(fetch(raw.origin()), "raw");
  EXPECT_EQ(fetch(loopback.origin()), "lib");
}

TEST(TestServers, SendEachAnswerAtOnce) {
  RawHttpServer raw([](const std::string&) { return std::string("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nraw"); });
  test::LoopbackServer loopback;
  loopback.http().Get("/",
                      [](const httplib::Request&, httplib::Response& res) { res.set_content("lib", "text/plain"); });
  loopback.start();

  for (const auto& [server, port] : {std::pair{"raw", raw.port()}, std::pair{"loopback", loopback.port()}}) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    ASSERT_TRUE(client.Get("/")) << server;
    // The connection stays open for a next request, so the server's end of it is still there.
    EXPECT_EQ(connections_nodelay(port, ConnectionEnd::server), std::vector<bool>{true}) << server;
  }
}

}  // namespace
}  // namespace quarn::test

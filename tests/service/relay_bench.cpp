// Relay figures: the latency http_json adds to a bare libcurl request against the same loopback
// server, how many TCP connections 100 sequential relay calls open, the process's peak thread count
// while 1,000 calls wait on a slow server, and quarn-call's peak memory while relaying a gzip answer
// that unpacks to 1 GiB.
#include <curl/curl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <vector>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "bench/quick_mode.h"
#include "commands/backend.h"
#include "gzip_bomb.h"
#include "loopback_server.h"
#include "raw_http_server.h"

namespace {

using Clock = std::chrono::steady_clock;

double median_ms(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

std::size_t thread_count() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Threads:")) return std::stoul(line.substr(8));
  }
  return 0;
}

// A server in a child process, so that its threads are not counted: every answer takes 300 ms, and
// it has a thread for each of the calls at once. Returns its port and sets `pid` to the child.
int start_slow_server(pid_t& pid) {
  int ports[2];
  if (pipe(ports) != 0) return 0;
  pid = fork();
  if (pid == 0) {
    quarn::test::LoopbackServer server;
    server.http().new_task_queue = [] { return new httplib::ThreadPool(1100); };
    server.http().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      res.set_content("{}", "application/json");
    });
    server.start();
    const int port = server.port();
    if (write(ports[1], &port, sizeof port) == static_cast<ssize_t>(sizeof port)) pause();
    _exit(0);
  }
  int port = 0;
  return read(ports[0], &port, sizeof port) == static_cast<ssize_t>(sizeof port) ? port : 0;
}

// 1,000 calls at once against the slow server; the peak thread count of this process, or 0 when
// a call was not answered.
std::size_t threads_for_calls(int port, int calls) {
  quarn::Backend backend("http://127.0.0.1:" + std::to_string(port));
  std::atomic<int> answered{0}, succeeded{0};
  const std::size_t before = thread_count();
  for (int i = 0; i < calls; ++i) {
    backend.dispatch("http_json", {{"method", "GET"}, {"path", "/slow"}}, [&](const quarn::CommandResult& result) {
      succeeded += result.ok;
      ++answered;
    });
  }
  std::size_t peak = 0;
  while (answered.load() < calls) {
    peak = std::max(peak, thread_count());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return succeeded.load() == calls ? peak - before + 1 : 0;
}

// quarn-call's peak resident memory in MiB while it relays one gzip answer of 1 GiB of zeros.
double gzip_bomb_peak_rss_mib() {
  const std::string bomb =
      quarn::test::gzip_of_zeros(quarn::bench::pick(std::uint64_t{1} << 30, std::uint64_t{16} << 20));
  quarn::test::RawHttpServer server([&](const std::string&) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\nConnection: close\r\n"
           "Content-Length: " +
           std::to_string(bomb.size()) + "\r\n\r\n" + bomb;
  });
  const std::string command =
      std::string("echo '{\"command\":\"http_json\",\"args\":{\"method\":\"GET\",\"path\":\"/bomb\"}}' | ") +
      QUARN_CALL_PATH + " --origin " + server.origin() + " > /dev/null";
  const pid_t child = fork();
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Prints the figures; 1 when a request failed. The slow server runs at `slow_port`.
int print_figures(int slow_port) {
  quarn::test::LoopbackServer server;
  server.http().Get("/api/credits", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"balance":120,"costPerVideo":2,"accountVerified":true,"history":[]})",
                    "application/json; charset=utf-8");
  });
  server.start();
  const std::string url = server.origin() + "/api/credits";

  quarn::Backend backend(server.origin());
  const quarn::Json args = {{"method", "GET"}, {"path", "/api/credits"}};

  CURL* bare = curl_easy_init();
  curl_easy_setopt(bare, CURLOPT_URL, url.c_str());
  curl_easy_setopt(bare, CURLOPT_WRITEFUNCTION, &discard);
  curl_easy_setopt(bare, CURLOPT_ACCEPT_ENCODING, "gzip");

  // The figures' names keep the full run's counts; a quick run only shows that each part still runs.
  const int kWarmUp = quarn::bench::pick(50, 5);
  const int kRounds = quarn::bench::pick(1000, 20);
  std::vector<double> relay_ms, bare_ms;
  for (int i = 0; i < kWarmUp + kRounds; ++i) {
    auto start = Clock::now();
    const quarn::CommandResult result = backend.call("http_json", args);
    const double relay = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    start = Clock::now();
    const CURLcode code = curl_easy_perform(bare);
    const double plain = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!result.ok || code != CURLE_OK) {
      std::fprintf(stderr, "relay bench: a request failed: %s\n", result.error.c_str());
      return 1;
    }
    if (i >= kWarmUp) {
      relay_ms.push_back(relay);
      bare_ms.push_back(plain);
    }
  }
  curl_easy_cleanup(bare);
  std::printf("http_json_added_latency_p50_ms: %.3f ms\n", median_ms(relay_ms) - median_ms(bare_ms));

  quarn::test::LoopbackServer fresh;
  fresh.http().Get("/api/credits", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"balance":120})", "application/json");
  });
  fresh.start();
  quarn::Backend fresh_backend(fresh.origin());
  for (int i = 0; i < 100; ++i) fresh_backend.call("http_json", args);
  std::printf("relay_tcp_connections_per_100_calls: %zu connections\n", fresh.connection_count());
  std::printf("threads_for_1000_calls: %zu threads\n", threads_for_calls(slow_port, quarn::bench::pick(1000, 8)));
  std::printf("http_json_peak_rss_mib_gzip_bomb: %.1f MiB\n", gzip_bomb_peak_rss_mib());
  return 0;
}

}  // namespace

// The slow server's process is stopped however the figures end, so a failed run leaves none behind.
int main() {
  pid_t slow_server = 0;
  const int slow_port = start_slow_server(slow_server);
  int status = 1;
  try {
    status = print_figures(slow_port);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "relay bench: %s\n", error.what());
  }
  if (slow_server > 0) kill(slow_server, SIGTERM);
  return status;
}

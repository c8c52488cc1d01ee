// Relay figures: the latency http_json adds to a bare libcurl request against the same loopback
// server, and how many TCP connections 100 sequential relay calls open.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "loopback_server.h"
#include "service/backend.h"

namespace {

using Clock = std::chrono::steady_clock;

double median_ms(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

}  // namespace

int main() {
  quarn::testing::LoopbackServer server;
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

  constexpr int kWarmUp = 50;
  constexpr int kRounds = 1000;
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

  quarn::testing::LoopbackServer fresh;
  fresh.http().Get("/api/credits", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"balance":120})", "application/json");
  });
  fresh.start();
  quarn::Backend fresh_backend(fresh.origin());
  for (int i = 0; i < 100; ++i) fresh_backend.call("http_json", args);
  std::printf("relay_tcp_connections_per_100_calls: %zu connections\n", fresh.connection_count());
  return 0;
}

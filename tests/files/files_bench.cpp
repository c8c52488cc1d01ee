// Benchmarks of the file commands, each figure against its peer in the same run. Prints
// "name: value unit" lines. Run by bench/suites/files.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "bench/quick_mode.h"
#include "commands/backend.h"
#include "file_test_support.h"
#include "loopback_server.h"
#include "scoped_env.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The figures' names keep the full run's sizes; a quick run only shows that each part still runs.
const std::uint64_t kDownloadBytes = bench::pick(400ull << 20, 16ull << 20);
const std::uint64_t kReactionBytes = bench::pick(80ull << 20, 4ull << 20);
// Both reaction sizes are whole multiples of this, 2560 pieces in a full run and 128 in a quick
// one, so the upload loop sends exactly kReactionBytes.
constexpr std::size_t kPieceBytes = 32768;
const int kRounds = bench::pick(3, 1);

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A field of /proc/self/status in KiB.
long status_kib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The colon makes the whole field name match, not just its beginning. stol skips the blanks
    // before the number and stops at the unit after it.
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  }
  return 0;
}

// Lets VmHWM start again from the current RSS.
void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Runs curl as a child process and times it from before the fork until it has exited, so process
// start-up counts towards the peer's figure.
double curl_seconds(const std::string& url, const fs::path& out) {
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execlp("curl", "curl", "-s", "-o", out.c_str(), url.c_str(), static_cast<char*>(nullptr));
    // Reached only when execlp could not start curl. _exit leaves without flushing the stdio
    // buffers copied from the parent, and 127 makes the parent throw.
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double elapsed = seconds_since(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("curl failed");
  return elapsed;
}

void bench_download(test::ScopedEnv& env) {
  test::LoopbackServer server;
  server.http().Get("/big", [](const httplib::Request&, httplib::Response& res) {
    test::serve_generated(res, kDownloadBytes, true);
  });
  server.start();
  Backend backend(server.origin());
  const Json args = {{"path", "/big"}, {"filename", "big.mp4"}};

  // The fastest round of each side is kept, which leaves out rounds slowed by other load. If curl
  // takes 0.5 s and the save 0.4 s, the ratio is 1.25, so above 1 the save is the faster one.
  double best_save = 1e9, best_curl = 1e9;
  long rss_growth_kib = 0;
  for (int round = 0; round < kRounds; ++round) {
    const fs::path peer = env.root / "curl-peer.mp4";
    best_curl = std::min(best_curl, curl_seconds(server.origin() + "/big", peer));
    fs::remove(peer);

    // Comes after the curl round and just before the save, so that VmHWM covers this save alone.
    // The server runs in the same process, so its memory is part of the growth too.
    reset_peak_rss();
    const long before = status_kib("VmRSS");
    const auto start = Clock::now();
    const auto result = backend.call("save_download", args);
    best_save = std::min(best_save, seconds_since(start));
    rss_growth_kib = std::max(rss_growth_kib, status_kib("VmHWM") - before);
    if (!result.ok) throw std::runtime_error("save_download failed: " + result.error);
    const fs::path saved = result.value["path"].get<std::string>();
    // A save that stopped early would look fast, so its size must match before the figures are
    // printed.
    if (fs::file_size(saved) != kDownloadBytes) throw std::runtime_error("save_download saved a short file");
    fs::remove(saved);
  }
  std::printf("save_download_throughput_ratio: %.3f ratio\n", best_curl / best_save);
  std::printf("save_download_rss_growth_mib: %.1f MiB\n", static_cast<double>(rss_growth_kib) / 1024.0);
}

// The chunk as the page sends it (an array of byte values), or as the bridge's cheaper binary form.
Json chunk_value(std::uint64_t offset, bool binary) {
  if (binary) {
    std::vector<std::uint8_t> bytes(kPieceBytes);
    for (std::size_t i = 0; i < kPieceBytes; ++i) bytes[i] = static_cast<std::uint8_t>(test::pattern_byte(offset + i));
    return Json::binary(std::move(bytes));
  }
  Json array = Json::array();
  // Reserving up front keeps regrowth of the array out of the measured upload time.
  array.get_ref<Json::array_t&>().reserve(kPieceBytes);
  // The cast makes each element a number from 0 to 255.
  for (std::size_t i = 0; i < kPieceBytes; ++i)
    array.push_back(static_cast<unsigned char>(test::pattern_byte(offset + i)));
  return array;
}

// Seconds to send an 80 MiB reaction through the dispatcher piece by piece and merge it.
double upload_seconds(bool binary) {
  test::LoopbackServer server;
  std::uint64_t merged_bytes = 0;
  server.http().Post("/tfs/api/transform/merge",
                     [&](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& read) {
                       read([](const httplib::MultipartFormData&) { return true; },
                            [&](const char*, std::size_t size) {
                              // Only counted, not stored, so the receiving side adds no copy of
                              // the recording to the work being timed.
                              merged_bytes += size;
                              return true;
                            });
                       res.set_content(R"({"ok":true})", "application/json");
                     });
  server.start();
  Backend backend(server.origin());

  // The time covers begin, the pieces and the merge, and also building each piece's JSON in
  // chunk_value.
  const auto start = Clock::now();
  const std::string id = backend.call("studio_upload_begin", Json::object()).value.get<std::string>();
  for (std::uint64_t sent = 0; sent < kReactionBytes; sent += kPieceBytes) {
    Json args = Json::object();
    args["id"] = id;
    args["chunk"] = chunk_value(sent, binary);
    const auto result = backend.call("studio_upload_chunk", args);
    if (!result.ok) throw std::runtime_error("studio_upload_chunk failed: " + result.error);
  }
  const auto merged = backend.call(
      "studio_merge",
      {{"jobId", "job"}, {"layout", "split"}, {"commentary", ""}, {"uploadId", id}, {"webcamName", "r.webm"}});
  const double elapsed = seconds_since(start);
  // merged_bytes adds up the content of every part, the text fields included, so the recording's
  // size is a lower bound and not an exact match.
  if (!merged.ok || merged_bytes < kReactionBytes) throw std::runtime_error("studio_merge failed: " + merged.error);
  return elapsed;
}

// Sends the same bytes in both forms, so the two figures differ by what the form of the chunk
// costs.
void bench_upload() {
  std::printf("upload_80mib_dispatch_s: %.2f s\n", upload_seconds(false));
  std::printf("upload_80mib_dispatch_binary_s: %.2f s\n", upload_seconds(true));
}

// Milliseconds from cancel_save to the cancelled save's answer, for a save streaming a file that
// would otherwise never end: the median and the slowest of the rounds.
void bench_cancel(test::ScopedEnv& env) {
  const int kCancelRounds = bench::pick(20, 3);
  // Declared before the server, so it is destroyed after it and the handlers can still read it
  // while the server shuts down.
  std::atomic<bool> stopping{false};
  test::LoopbackServer server;
  server.http().Get("/endless", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("video/mp4", [&](std::size_t, httplib::DataSink& sink) {
      const std::string piece(16384, 'v');
      // Stays inside one provider call, sending 16 KiB about every 20 ms, until the client has
      // gone and the write fails or the benchmark sets stopping.
      while (!stopping && sink.write(piece.data(), piece.size()))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return false;
    });
  });
  server.start();
  Backend backend(server.origin());

  std::vector<double> waits;
  for (int round = 0; round < kCancelRounds; ++round) {
    const std::string id = "bench-" + std::to_string(round);
    std::promise<Clock::time_point> answered;
    backend.dispatch("save_download", {{"path", "/endless"}, {"filename", "endless.mp4"}, {"saveId", id}},
                     [&](const CommandResult&) { answered.set_value(Clock::now()); });
    // The temporary file shows that the save is under way, so the cancel meets a running transfer
    // and not one still waiting to start.
    while (!fs::exists(env.downloads() / "endless~quarn.part"))
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Taken before the cancel_save call, so the time that call itself needs is part of the wait.
    const auto cancelled = Clock::now();
    backend.call("cancel_save", {{"saveId", id}});
    waits.push_back(std::chrono::duration<double, std::milli>(answered.get_future().get() - cancelled).count());
    // The partial file must be gone by the time the save answers. The next round also relies on
    // this, since it waits for the same name to appear.
    if (fs::exists(env.downloads() / "endless~quarn.part")) throw std::runtime_error("a cancelled save left its file");
  }
  // Ends a provider loop that is still running, so that the server can shut down.
  stopping = true;
  std::sort(waits.begin(), waits.end());
  // With 20 rounds this is index 10, the upper of the two middle values; with 3 it is index 1, the
  // exact middle.
  std::printf("cancel_save_to_answer_median_ms: %.1f ms\n", waits[waits.size() / 2]);
  std::printf("cancel_save_to_answer_max_ms: %.1f ms\n", waits.back());
}

}  // namespace
}  // namespace quarn

// A part that fails throws, which skips the parts after it and gives exit code 1; figures printed
// before that remain in the output.
int main() {
  try {
    quarn::test::ScopedEnv env;
    quarn::bench_download(env);
    quarn::bench_upload();
    quarn::bench_cancel(env);
  } catch (const std::exception& error) {
    std::cerr << "files bench: " << error.what() << "\n";
    return 1;
  }
  return 0;
}

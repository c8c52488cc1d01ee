#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <memory>
#include <set>
#include <thread>

#include "commands/command_work.h"
#include "file_test_support.h"
#include "files/download_names.h"
#include "files/file_limits.h"
#include "gate.h"
#include "gzip_bomb.h"
#include "loopback_server.h"
#include "scoped_env.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;

constexpr const char* kNotReady = "The file is not ready yet. Retry.";
constexpr const char* kTooLarge = "That file is larger than this desktop app will save.";

class SaveDownload : public ::testing::Test {
 protected:
  ScopedEnv env;
  test::LoopbackServer server;
  ApiState state;

  // Call once the test's handlers are registered.
  void start() {
    server.start();
    test::connect(state, server.origin());
  }

  CommandResult save(const std::string& path, const std::string& name) { return save_download(state, path, name); }

  // Saves and expects success; returns the saved file's path.
  fs::path saved(const std::string& path, const std::string& name) {
    const auto result = save(path, name);
    EXPECT_TRUE(result.ok) << result.error;
    return result.ok ? fs::path(result.value["path"].get<std::string>()) : fs::path();
  }
};

// Whether a save that was refused left the Downloads folder as it was. On Linux the folder must not
// even have been made; Windows finds the folder only while it exists (the test's home has it made
// already), so there nothing may be in it.
bool downloads_untouched(const ScopedEnv& env) {
#ifdef _WIN32
  return test::files_in(env.downloads()).empty();
#else
  return !fs::exists(env.downloads());
#endif
}

struct RefusalCase {
  int status;
  std::string content_type;
  std::string body;
  std::string sentence;
};

TEST_F(SaveDownload, RefusalsGiveTheServiceSentenceOrTheFallback) {
  const std::vector<RefusalCase> cases = {
      {200, "application/json", R"({"ok":true,"status":"processing"})", kNotReady},
      {404, "application/json", R"({"error":{"message":"That job is gone."}})", "That job is gone."},
      {404, "application/json", R"({"error":"No such file."})", "No such file."},
      {404, "application/json", R"({"error":{"code":7}})", kNotReady},
      {404, "application/json", R"({"error":{"message":42},"message":"x"})", kNotReady},
      {500, "text/html", "<html><body>Bad gateway</body></html>", kNotReady},
      {200, "text/plain", R"({"error":"Plain text refusal."})", "Plain text refusal."},
      {200, "application/problem+json; charset=iso-8859-1", "{\"error\":\"Caf\xE9 closed.\"}", "Caf\xC3\xA9 closed."},
      {302, "video/mp4", "", kNotReady},
      {300, "video/mp4", "not a file", kNotReady},
      {403, "video/mp4", R"({"error":"Forbidden here."})", "Forbidden here."},
  };
  server.http().Get(R"(/refuse/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
    const auto& c = cases.at(std::stoul(req.matches[1]));
    res.status = c.status;
    res.set_content(c.body, c.content_type);
  });
  start();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(save("/refuse/" + std::to_string(i), "clip.mp4").error, cases[i].sentence) << "case " << i;
  }
  EXPECT_TRUE(downloads_untouched(env));
}

struct SavedCase {
  std::string status_line;
  std::optional<std::string> content_type;
  std::string body;
};

TEST_F(SaveDownload, FileAnswersAreSavedAsSent) {
  const std::vector<SavedCase> cases = {
      {"200 OK", "video/mp4", "mp4 bytes"},
      {"200 OK", "application/octet-stream", std::string("\0\1\2\xff", 4)},
      {"200 OK", std::nullopt, "no type at all"},
      {"200 OK", std::nullopt, ""},
      {"206 Partial Content", "video/mp4", "partial content"},
      {"200 OK", "TEXT/html", "the text test is case-sensitive"},
      {"200 OK", "application/JSON", "so is the json test"},
      {"200 OK", "text/plain\x01", R"({"error":"a type with a control character counts as absent"})"},
      {"200 OK", "text/caf\xC3\xA9", R"({"error":"so does one with a byte above ASCII"})"},
  };
  test::RawHttpServer raw([&](const std::string& path) {
    const auto& c = cases.at(std::stoul(path.substr(path.rfind('/') + 1)));
    std::string response = "HTTP/1.1 " + c.status_line + "\r\nConnection: close\r\n";
    if (c.content_type) response += "Content-Type: " + *c.content_type + "\r\n";
    return response + "Content-Length: " + std::to_string(c.body.size()) + "\r\n\r\n" + c.body;
  });
  test::connect(state, raw.origin());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string name = "file" + std::to_string(i) + ".mp4";
    const fs::path path = saved("/file/" + std::to_string(i), name);
    EXPECT_EQ(path, env.downloads() / name);
    EXPECT_EQ(test::read_file(path), cases[i].body) << "case " << i;
  }
  EXPECT_EQ(test::files_in(env.downloads()).size(), cases.size());  // no temporary file left
}

TEST_F(SaveDownload, SendsTheSessionHeadersOnly) {
  server.http().Get("/h", [&](const httplib::Request&, httplib::Response& res) { res.set_content("x", "video/mp4"); });
  start();
  saved("/h", "h.mp4");
  const auto request = server.last_request();
  EXPECT_EQ(request.header_values("Origin"), std::vector<std::string>{server.origin()});
  EXPECT_EQ(request.header_values("Referer"), std::vector<std::string>{server.origin() + "/"});
  EXPECT_EQ(request.header_values("Accept"), std::vector<std::string>{"*/*"});
}

TEST_F(SaveDownload, RefusedPathSendsNothingAndTouchesNothing) {
  start();
  for (const char* path : {"", "api/x", "//host/x", "/a/../b", "/x?name=a..b"}) {
    EXPECT_EQ(save(path, "clip.mp4").error, "That request path is not allowed.") << path;
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(downloads_untouched(env));
}

TEST_F(SaveDownload, CleansAndNumbersTheName) {
  server.http().Get("/v", [](const httplib::Request&, httplib::Response& res) { res.set_content("v", "video/mp4"); });
  start();
  EXPECT_EQ(saved("/v", "..\\..\\evil.mp4"), env.downloads() / "evil.mp4");
  EXPECT_EQ(saved("/v", "My clip (final).mp4"), env.downloads() / "My-clip--final-.mp4");
  EXPECT_EQ(saved("/v", ""), env.downloads() / "video.mp4");
  EXPECT_EQ(saved("/v", "clip.mp4"), env.downloads() / "clip.mp4");
  EXPECT_EQ(saved("/v", "clip.mp4"), env.downloads() / "clip-2.mp4");
  EXPECT_EQ(saved("/v", "clip.mp4"), env.downloads() / "clip-3.mp4");
  EXPECT_EQ(test::files_in(env.root).size(), 6u);  // nothing anywhere else
}

// A server answer that stops halfway until the test lets it go on.
class HeldAnswer {
 public:
  explicit HeldAnswer(httplib::Server& http, std::string first = "first half ", std::string rest = "second half")
      : first_(std::move(first)), rest_(std::move(rest)) {
    http.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("video/mp4", [this](std::size_t offset, httplib::DataSink& sink) {
        if (offset == 0) {
          sink.write(first_.data(), first_.size());
          sent_first_.count_down();
          return true;
        }
        release_.wait();
        if (!rest_.empty()) sink.write(rest_.data(), rest_.size());
        sink.done();
        return true;
      });
    });
  }
  void wait_for_first_half() { sent_first_.wait(); }
  void release() { release_.count_down(); }

 private:
  std::string first_, rest_;
  std::latch sent_first_{1};
  std::latch release_{1};
};

// Whether `path` shows up within two seconds: a held save writes into its files on its own thread.
bool appears(const fs::path& path) {
  for (int i = 0; i < 1000 && !fs::exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return fs::exists(path);
}

TEST_F(SaveDownload, WritesThroughATemporaryFile) {
  fs::create_directories(env.downloads());
  test::write_file(env.downloads() / "clip.mp4", "older clip");
  HeldAnswer held(server.http());
  start();
  auto pending = std::async(std::launch::async, [&] { return save("/held", "clip.mp4"); });
  held.wait_for_first_half();
  // The body goes to clip-2~quarn.part; the final name appears only when the file is whole.
  EXPECT_TRUE(appears(env.downloads() / "clip-2~quarn.part"));
  EXPECT_FALSE(fs::exists(env.downloads() / "clip-2.mp4"));
  held.release();
  const auto result = pending.get();
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.value["path"], (env.downloads() / "clip-2.mp4").string());
  EXPECT_EQ(test::read_file(env.downloads() / "clip-2.mp4"), "first half second half");
  EXPECT_EQ(test::files_in(env.downloads()), (std::vector<std::string>{"clip-2.mp4", "clip.mp4"}));
}

TEST_F(SaveDownload, NeverOverwritesAFileItDidNotCreate) {
  fs::create_directories(env.downloads());
  // A file that happens to carry the temporary name is not emptied.
  test::write_file(env.downloads() / "clip.part", "someone's part file");
  HeldAnswer held(server.http());
  start();
  auto pending = std::async(std::launch::async, [&] { return save("/held", "clip.mp4"); });
  held.wait_for_first_half();
  EXPECT_TRUE(appears(env.downloads() / "clip~quarn.part"));
  // A file put under the final name while the save runs is not replaced: the save takes the next
  // free name instead.
  test::write_file(env.downloads() / "clip.mp4", "written meanwhile");
  held.release();
  const auto result = pending.get();
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.value["path"], (env.downloads() / "clip-2.mp4").string());
  EXPECT_EQ(test::read_file(env.downloads() / "clip.part"), "someone's part file");
  EXPECT_EQ(test::read_file(env.downloads() / "clip.mp4"), "written meanwhile");
  EXPECT_EQ(test::read_file(env.downloads() / "clip-2.mp4"), "first half second half");
  EXPECT_EQ(test::files_in(env.downloads()), (std::vector<std::string>{"clip-2.mp4", "clip.mp4", "clip.part"}));
}

// A user's files named like temporary files, however old, survive a save of the name they
// resemble; what a killed save left behind is taken over.
TEST_F(SaveDownload, KeepsTheUsersOldPartFilesAndReplacesLeftovers) {
  fs::create_directories(env.downloads());
  for (const char* name : {"report.part", "report.1.part", "report-2.part"}) {
    test::write_file(env.downloads() / name, std::string("the user's ") + name);
    test::age_file(env.downloads() / name, std::chrono::minutes(5));
  }
  {
    const auto folder = platform::open_folder(env.downloads());
    const auto killed = create_temporary_for(folder, "old.mp4");  // closed, never moved or removed
    ASSERT_TRUE(killed);
    ASSERT_TRUE(write_all(killed->fd.get(), "half", 4));
  }
  server.http().Get("/v", [](const httplib::Request&, httplib::Response& res) { res.set_content("v", "video/mp4"); });
  start();
  EXPECT_EQ(saved("/v", "report.mp4"), env.downloads() / "report.mp4");
  EXPECT_EQ(saved("/v", "old.mp4"), env.downloads() / "old.mp4");
  for (const char* name : {"report.part", "report.1.part", "report-2.part"}) {
    EXPECT_EQ(test::read_file(env.downloads() / name), std::string("the user's ") + name);
  }
  EXPECT_EQ(test::files_in(env.downloads()),
            (std::vector<std::string>{"old.mp4", "report-2.part", "report.1.part", "report.mp4", "report.part"}));
}

// The Downloads folder moved away while a large save runs, with something else put under its name:
// the finished file lands whole in the folder the save opened, under its final name, and the
// answer names it where it is now.
TEST_F(SaveDownload, FolderMovedDuringTheSaveKeepsTheFinishedFile) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows refuses to move a folder holding an open file; Wine moves it, but goes on "
                  "finding the open file by its old path";
#endif
  constexpr std::size_t kHalf = 10u << 20;
  std::string first(kHalf, '\0');
  std::string rest(kHalf, '\0');
  for (std::size_t i = 0; i < kHalf; ++i) {
    first[i] = test::pattern_byte(i);
    rest[i] = test::pattern_byte(kHalf + i);
  }
  HeldAnswer held(server.http(), first, rest);
  start();
  auto pending = std::async(std::launch::async, [&] { return save("/held", "b.mp4"); });
  held.wait_for_first_half();
  ASSERT_TRUE(appears(env.downloads() / "b~quarn.part"));
  const fs::path moved = env.home / "Moved";
  const fs::path elsewhere = env.root / "elsewhere";
  fs::create_directories(elsewhere);
  fs::rename(env.downloads(), moved);
  fs::create_directory_symlink(elsewhere, env.downloads());
  held.release();
  const auto result = pending.get();
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(fs::path(result.value["path"].get<std::string>()), moved / "b.mp4");
  EXPECT_EQ(test::files_in(moved), std::vector<std::string>{"b.mp4"});
  EXPECT_TRUE(test::read_file(moved / "b.mp4") == first + rest);
  EXPECT_TRUE(test::files_in(elsewhere).empty());
}

// Closing the program ends a save and a relay call in flight at once; the save removes its file.
TEST_F(SaveDownload, StopEndsTransfersInFlightAndLeavesNothing) {
  // Shared with the handlers, which the server (and so the gate) outlives; a fresh one for every
  // run, since a gate once opened stays open.
  const auto held = std::make_shared<test::Gate>();
  server.http().Get("/streaming", [held](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("video/mp4", [held](std::size_t offset, httplib::DataSink& sink) {
      if (offset > 0) held->wait();
      return sink.write("some bytes", 10);
    });
  });
  server.http().Get("/waiting", [held](const httplib::Request&, httplib::Response& res) {
    held->wait();
    res.set_content("{}", "application/json");
  });
  start();
  auto saving = std::async(std::launch::async, [&] { return save("/streaming", "clip.mp4"); });
  auto relaying = std::async(std::launch::async, [&] { return http_json(state, {"GET", "/waiting", {}, {}, {}}); });
  ASSERT_TRUE(held->await_waiting(2));
  ASSERT_TRUE(appears(env.downloads() / "clip~quarn.part"));
  const auto stopped_at = std::chrono::steady_clock::now();
  state.stop->stop();
  EXPECT_EQ(saving.wait_for(std::chrono::seconds(1)), std::future_status::ready);
  EXPECT_EQ(relaying.wait_for(std::chrono::seconds(1)), std::future_status::ready);
  EXPECT_LT(std::chrono::steady_clock::now() - stopped_at, std::chrono::seconds(1));
  held->open();
  EXPECT_FALSE(saving.get().ok);
  EXPECT_FALSE(relaying.get().ok);
  EXPECT_TRUE(test::files_in(env.downloads()).empty());
  // A later call fails at once, without a request. The server logs the two held requests only once
  // their handlers have returned, so they are counted first.
  const auto logged_by = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (server.requests().size() < 2 && std::chrono::steady_clock::now() < logged_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto requests = server.requests().size();
  EXPECT_FALSE(save("/streaming", "clip.mp4").ok);
  EXPECT_EQ(server.requests().size(), requests);
}

std::string numbered_body(const std::string& number) {
  std::string body;
  for (int i = 0; i < 20000; ++i) body += "save " + number + ";";
  return body;
}

TEST_F(SaveDownload, ConcurrentSavesOfOneNameKeepEveryFile) {
  constexpr int kSaves = 20;
  std::atomic<int> arrived{0};
  server.http().Get(R"(/same/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
    // Every save has chosen its name before any body is written.
    ++arrived;
    for (int i = 0; i < 5000 && arrived.load() < kSaves; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    res.set_content(numbered_body(req.matches[1]), "video/mp4");
  });
  start();
  std::vector<std::future<CommandResult>> saves;
  std::set<std::string> expected_bodies;
  for (int i = 0; i < kSaves; ++i) {
    saves.push_back(std::async(std::launch::async, [&, i] { return save("/same/" + std::to_string(i), "clip.mp4"); }));
    expected_bodies.insert(numbered_body(std::to_string(i)));
  }
  std::set<std::string> paths, bodies;
  for (auto& pending : saves) {
    const auto result = pending.get();
    ASSERT_TRUE(result.ok) << result.error;
    const auto path = result.value["path"].get<std::string>();
    paths.insert(path);
    bodies.insert(test::read_file(path));
  }
  EXPECT_EQ(arrived.load(), kSaves);
  EXPECT_EQ(paths.size(), static_cast<std::size_t>(kSaves));
  EXPECT_EQ(bodies, expected_bodies);
  EXPECT_EQ(test::files_in(env.downloads()).size(), static_cast<std::size_t>(kSaves));
}

TEST_F(SaveDownload, SizeLimitByAnnouncedAndByStreamedLength) {
  server.http().Get(R"(/size/(\d+)/(announced|streamed))", [](const httplib::Request& req, httplib::Response& res) {
    test::serve_generated(res, std::stoull(req.matches[1]), req.matches[2] == "announced");
  });
  start();
  const auto over = std::to_string(kMaxDownloadBytes + 1);

  // Refused at the head: the Downloads folder is not even made.
  EXPECT_EQ(save("/size/" + over + "/announced", "big.mp4").error, kTooLarge);
  EXPECT_TRUE(downloads_untouched(env));

  // Refused at the piece that crosses the limit, leaving nothing behind.
  EXPECT_EQ(save("/size/" + over + "/streamed", "big.mp4").error, kTooLarge);
  EXPECT_TRUE(test::files_in(env.downloads()).empty());

  const fs::path exact = saved("/size/" + std::to_string(kMaxDownloadBytes) + "/announced", "big.mp4");
  EXPECT_EQ(fs::file_size(exact), kMaxDownloadBytes);
  fs::remove(exact);
}

TEST_F(SaveDownload, CompressedBodyIsCountedAfterDecoding) {
  const std::string packed = test::gzip_of_zeros(kMaxDownloadBytes + 1);
  server.http().Get("/packed", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "gzip");
    res.set_content(packed, "video/mp4");
  });
  start();
  EXPECT_EQ(save("/packed", "packed.mp4").error, kTooLarge);
  EXPECT_TRUE(test::files_in(env.downloads()).empty());
}

TEST_F(SaveDownload, BrokenBodyGivesTheTransportSentenceAndLeavesNothing) {
  server.http().Get("/broken", [](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(1000, "video/mp4", [](std::size_t, std::size_t, httplib::DataSink& sink) {
      sink.write("only a little", 13);
      return false;  // the connection drops mid-body
    });
  });
  start();
  EXPECT_EQ(save("/broken", "clip.mp4").error, "ZOLT Quarn could not complete that request. Retry.");
  EXPECT_TRUE(test::files_in(env.downloads()).empty());

  ApiState unreachable;
  test::connect(unreachable, "http://127.0.0.1:" + std::to_string(test::unused_port()));
  EXPECT_EQ(save_download(unreachable, "/x", "x.mp4").error,
            "Could not reach ZOLT Quarn. Check your connection and retry.");
}

// A service that answers every request with another redirect: the save gives up after libcurl's
// limit with its sentence, however the redirect is framed, and leaves nothing behind.
TEST_F(SaveDownload, EndlessRedirectsEndWithTheSentence) {
  const std::vector<std::string> answers = {
      // Relative Location, no length: the body lasts until the server closes.
      std::string("HTTP/1.1 302 Found\r\nLocation: /elsewhereHTTP/1*1 200 tinue\r\n\r\n") + std::string(45, '\xff'),
      // Announced empty body on a connection the server closes, and says so. Left unsaid, libcurl may
      // reuse the connection before it sees the close; the save then keeps its rule that a request
      // goes out at most once, and says the service could not be reached.
      "HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
      // A longer body announced than sent.
      "HTTP/1.1 301 Moved\r\nLocation: x/../y\r\nContent-Length: 99\r\n\r\nshort",
  };
  for (const auto& answer : answers) {
    test::RawHttpServer raw([&](const std::string&) { return answer; }, test::AfterAnswer::close);
    test::connect(state, raw.origin());
    EXPECT_EQ(save("/video", "clip.mp4").error, "ZOLT Quarn could not complete that request. Retry.") << answer;
    EXPECT_TRUE(test::files_in(env.downloads()).empty()) << answer;
  }
}

TEST_F(SaveDownload, WriteFailureLeavesNothing) {
  server.http().Get(
      "/two-mib", [](const httplib::Request&, httplib::Response& res) { test::serve_generated(res, 2u << 20, true); });
  start();
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no per-process limit on file size to make a write fail";
#else
  // Files of this process may not grow past 1 MiB for a moment: writes past it fail.
  const auto result = test::with_file_size_limit(1u << 20, [&] { return save("/two-mib", "clip.mp4"); });

  EXPECT_EQ(result.error, "Could not write the download.");
  EXPECT_TRUE(test::files_in(env.downloads()).empty());
#endif
}

TEST_F(SaveDownload, FolderProblems) {
  server.http().Get("/v", [](const httplib::Request&, httplib::Response& res) { res.set_content("v", "video/mp4"); });
  start();
  test::write_file(env.root / "plain-file", "");
#ifdef _WIN32
  // The known folder is looked up only while something has its name: here a plain file.
  {
    const test::DownloadsRedirect redirect(env.root / "plain-file");
    EXPECT_EQ(save("/v", "clip.mp4").error, "Could not open the Downloads folder.");
  }
  GTEST_SKIP() << "Wine cannot make a folder whose name is not text (an unpaired surrogate)";
#else
  test::write_file(env.config / "user-dirs.dirs",
                   "XDG_DOWNLOAD_DIR=\"" + (env.root / "plain-file/dl").string() + "\"\n");
  EXPECT_EQ(save("/v", "clip.mp4").error, "Could not open the Downloads folder.");

  // A folder name that is not UTF-8 comes back with a replacement character.
  test::write_file(env.config / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/dl\xff\"\n");
  const auto result = save("/v", "clip.mp4");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.value["path"], (env.home / "dl\xEF\xBF\xBD/clip.mp4").string());
  EXPECT_EQ(test::read_file(env.home / "dl\xff/clip.mp4"), "v");
#endif
}

}  // namespace
}  // namespace quarn

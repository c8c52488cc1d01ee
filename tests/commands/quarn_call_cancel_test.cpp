// Cancelling named saves, seen through quarn-call --parallel against a loopback service whose files
// stream slowly: what each answer says and what is left in Downloads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

#include "loopback_server.h"
#include "reply_envelope.h"
#include "service/json.h"
#include "test_files.h"

extern char** environ;

namespace quarn {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using test::failure;

constexpr const char* kCancelled = "The download was cancelled.";
const std::string kPiece(std::size_t{16} * 1024, 'v');
constexpr int kQuickPieces = 8;  // a quick file: 128 KiB

std::string save_line(const std::string& file, const Json& save_id) {
  Json args{{"path", "/api/archive/result/" + file}, {"filename", file + ".mp4"}};
  if (!save_id.is_null()) args["saveId"] = save_id;
  return Json{{"command", "save_download"}, {"args", args}}.dump();
}
std::string cancel_line(const Json& save_id) {
  return Json{{"command", "cancel_save"}, {"args", {{"saveId", save_id}}}}.dump();
}

// The service: "/api/archive/result/slow-…" streams pieces until the client goes away (or the
// server stops); any other file streams kQuickPieces pieces with a short pause between them.
class SlowService {
 public:
  SlowService() {
    server_.http().Get(R"(/api/archive/result/([\w-]+))", [this](const httplib::Request& req, httplib::Response& res) {
      const bool slow = req.matches[1].str().starts_with("slow");
      res.set_chunked_content_provider("video/mp4", [this, slow](std::size_t, httplib::DataSink& sink) {
        for (int sent = 0; !stopping_ && (slow || sent < kQuickPieces); ++sent) {
          if (!sink.write(kPiece.data(), kPiece.size())) return false;
          ++pieces_sent_;
          std::this_thread::sleep_for(milliseconds(slow ? 40 : 5));
        }
        sink.done();
        return true;
      });
    });
    server_.start();
  }
  ~SlowService() {
    stopping_ = true;
    server_.stop();
  }
  SlowService(const SlowService&) = delete;
  SlowService& operator=(const SlowService&) = delete;

  std::string origin() const { return server_.origin(); }
  std::size_t requests() const { return server_.requests().size(); }

 private:
  test::LoopbackServer server_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> pieces_sent_{0};
};

// quarn-call --parallel in a home of its own, fed and read line by line while it runs.
class ParallelTool {
 public:
  // In a home of its own, or in `home` (which the test then removes), as a later run of the tool.
  explicit ParallelTool(const std::string& origin, const std::optional<fs::path>& shared_home = std::nullopt)
      : home_(shared_home.value_or(test::make_temp_folder("quarn-cancel-home"))), owns_home_(!shared_home) {
    int to_tool[2];
    int from_tool[2];
    if (::pipe2(to_tool, O_CLOEXEC) != 0 || ::pipe2(from_tool, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_tool[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_tool[1], 1);
    const std::string home = "HOME=" + home_.string();
    const std::string config = "XDG_CONFIG_HOME=" + home_.string();
    const std::string runtime = "XDG_RUNTIME_DIR=" + home_.string();
    std::vector<char*> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view text(*entry);
      if (!text.starts_with("HOME=") && !text.starts_with("XDG_CONFIG_HOME=") && !text.starts_with("XDG_RUNTIME_DIR="))
        env.push_back(*entry);
    }
    env.push_back(const_cast<char*>(home.c_str()));
    env.push_back(const_cast<char*>(config.c_str()));
    env.push_back(const_cast<char*>(runtime.c_str()));
    env.push_back(nullptr);
    std::string tool = QUARN_CALL_PATH;
    std::string origin_flag = "--origin";
    std::string origin_text = origin;
    std::string parallel = "--parallel";
    char* argv[] = {tool.data(), origin_flag.data(), origin_text.data(), parallel.data(), nullptr};
    if (posix_spawn(&pid_, tool.c_str(), &actions, nullptr, argv, env.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_tool[0]);
    ::close(from_tool[1]);
    input_ = to_tool[1];
    output_ = from_tool[0];
  }
  // Every answer a test waits for has been read by now; a save left streaming by a failed test must
  // not hold the test up.
  ~ParallelTool() {
    close_input();
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(output_);
    if (owns_home_) fs::remove_all(home_);
  }
  ParallelTool(const ParallelTool&) = delete;
  ParallelTool& operator=(const ParallelTool&) = delete;

  // Sends one line; returns its number as the tool prints it.
  int send(const std::string& line) {
    const std::string text = line + "\n";
    EXPECT_EQ(::write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    return ++sent_;
  }
  void close_input() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }

  // The answer to line `number`, waiting for it up to `limit`; null when none came.
  Json answer(int number, milliseconds limit = milliseconds(20000)) {
    const auto until = Clock::now() + limit;
    while (!answers_.contains(number)) {
      const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
      if (left <= 0 || !read_some(static_cast<int>(left))) return nullptr;
    }
    return answers_[number];
  }

  fs::path home() const { return home_; }
  fs::path downloads() const { return home_ / "Downloads"; }
  fs::path uploads() const { return home_ / "zolt-quarn-desktop"; }

  // Sends `signal` (none: 0) and waits up to 20 s for the tool to end, reading its answers
  // meanwhile; its wait status, or nullopt when it did not end.
  std::optional<int> end(int signal) {
    if (signal != 0) ::kill(pid_, signal);
    const auto until = Clock::now() + milliseconds(20000);
    for (int status = 0; Clock::now() < until;) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        while (read_some(0)) {
        }
        return status;
      }
      read_some(10);
    }
    return std::nullopt;
  }
  std::map<std::string, std::uintmax_t> downloaded() const {
    std::map<std::string, std::uintmax_t> files;
    if (!fs::exists(downloads())) return files;
    for (const auto& entry : fs::directory_iterator(downloads())) files[entry.path().filename()] = entry.file_size();
    return files;
  }
  // Waits until the save of `file` has its temporary file in Downloads: it is streaming.
  bool streaming(const std::string& file) const {
    const auto until = Clock::now() + milliseconds(20000);
    while (Clock::now() < until) {
      // Only this one name is looked at: the other saves' temporary files come and go meanwhile,
      // so sizing every file in the folder could catch one between its listing and its rename.
      if (fs::exists(downloads() / (file + "~quarn.part"))) return true;
      std::this_thread::sleep_for(milliseconds(5));
    }
    return false;
  }

 private:
  // Reads what has arrived and files every whole line under its number; false on time-out or end.
  bool read_some(int timeout_ms) {
    pollfd ready{output_, POLLIN, 0};
    if (::poll(&ready, 1, timeout_ms) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(n));
    for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
      const std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      const auto tab = line.find('\t');
      answers_[std::stoi(line.substr(0, tab))] = Json::parse(line.substr(tab + 1));
    }
    return true;
  }

  fs::path home_;
  bool owns_home_;
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int sent_ = 0;
  std::string pending_;
  std::map<int, Json> answers_;
};

const Json kNullAnswer = Json::parse(R"({"ok":true,"value":null})");

TEST(QuarnCallCancel, CancelMidStreamEndsTheSaveAndLeavesNothing) {
  SlowService service;
  ParallelTool tool(service.origin());
  const int save = tool.send(save_line("slow-clip", "clip-1"));
  ASSERT_TRUE(tool.streaming("slow-clip"));

  const auto cancelled_at = Clock::now();
  const int cancel = tool.send(cancel_line("clip-1"));
  EXPECT_EQ(tool.answer(cancel), kNullAnswer);
  EXPECT_EQ(tool.answer(save), failure(kCancelled));
  // The file would stream for as long as the client listened; the save ended because it was told
  // to. (How fast it ends is measured in bench/suites/files.)
  EXPECT_LT(Clock::now() - cancelled_at, milliseconds(5000));
  EXPECT_TRUE(tool.downloaded().empty());

  // The name is free again once its save has ended: a second cancel changes nothing, and a new
  // save may take the name.
  EXPECT_EQ(tool.answer(tool.send(cancel_line("clip-1"))), kNullAnswer);
  EXPECT_EQ(tool.answer(tool.send(save_line("quick", "clip-1")))["ok"], true);
  EXPECT_EQ(tool.downloaded(), (std::map<std::string, std::uintmax_t>{{"quick.mp4", kQuickPieces * kPiece.size()}}));
}

TEST(QuarnCallCancel, CancelOutsideARunningSaveChangesNothing) {
  SlowService service;
  ParallelTool tool(service.origin());
  // Before its save starts: the save then runs as if nothing had been said.
  EXPECT_EQ(tool.answer(tool.send(cancel_line("early"))), kNullAnswer);
  EXPECT_EQ(tool.answer(tool.send(save_line("first", "early")))["ok"], true);
  // After its save finished.
  EXPECT_EQ(tool.answer(tool.send(cancel_line("early"))), kNullAnswer);
  // A name no save ever had, and a save without a name alongside.
  const int unnamed = tool.send(save_line("second", nullptr));
  EXPECT_EQ(tool.answer(tool.send(cancel_line("nobody-at-all"))), kNullAnswer);
  EXPECT_EQ(tool.answer(unnamed)["ok"], true);

  const std::map<std::string, std::uintmax_t> intact = {{"first.mp4", kQuickPieces * kPiece.size()},
                                                        {"second.mp4", kQuickPieces * kPiece.size()}};
  EXPECT_EQ(tool.downloaded(), intact);
}

TEST(QuarnCallCancel, TwoRunningSavesCannotShareAName) {
  SlowService service;
  ParallelTool tool(service.origin());
  const int first = tool.send(save_line("slow-one", "shared"));
  ASSERT_TRUE(tool.streaming("slow-one"));
  EXPECT_EQ(tool.answer(tool.send(save_line("quick", "shared"))), failure("That save id is already in use."));
  tool.send(cancel_line("shared"));
  EXPECT_EQ(tool.answer(first), failure(kCancelled));
  EXPECT_TRUE(tool.downloaded().empty());
}

TEST(QuarnCallCancel, BadSaveIdsAreRefusedBeforeAnythingRuns) {
  const std::string rule = "1 to 64 letters, digits or hyphens";
  struct Case {
    const char* name;
    Json save_id;
    std::string sentence;
  };
  const std::vector<Case> cases = {
      {"empty", "", rule},
      {"65 characters", std::string(65, 'a'), rule},
      {"a space", "two words", rule},
      {"an underscore", "save_1", rule},
      {"a non-ASCII letter", "s\xC3\xA9", rule},
      {"a number", 7, "text"},
      {"an object", Json::object(), "text"},
  };
  SlowService service;
  ParallelTool tool(service.origin());
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.name);
    EXPECT_EQ(tool.answer(tool.send(cancel_line(bad.save_id))),
              failure("The argument saveId of cancel_save must be " + bad.sentence + "."));
    EXPECT_EQ(tool.answer(tool.send(save_line("quick", bad.save_id))),
              failure("The argument saveId of save_download must be " + bad.sentence + "."));
  }
  EXPECT_EQ(tool.answer(tool.send(R"({"command":"cancel_save","args":{}})")),
            failure("The command cancel_save needs the argument saveId."));
  // The longest name is a name.
  EXPECT_EQ(tool.answer(tool.send(cancel_line(std::string(64, 'Z')))), kNullAnswer);
  EXPECT_EQ(service.requests(), 0u);
  EXPECT_FALSE(fs::exists(tool.downloads()));
}

TEST(QuarnCallCancel, TwentySavesWithOneCancelledLeaveNineteenIntactFiles) {
  SlowService service;
  ParallelTool tool(service.origin());
  std::vector<int> saves;
  for (int i = 0; i < 20; ++i) {
    const std::string file = i == 7 ? "slow-victim" : "clip-" + std::to_string(i);
    saves.push_back(tool.send(save_line(file, "save-" + std::to_string(i))));
  }
  ASSERT_TRUE(tool.streaming("slow-victim"));
  tool.send(cancel_line("save-7"));

  std::map<std::string, std::uintmax_t> expected;
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    const Json answer = tool.answer(saves[i]);
    if (i == 7) {
      EXPECT_EQ(answer, failure(kCancelled));
      continue;
    }
    const std::string name = "clip-" + std::to_string(i) + ".mp4";
    EXPECT_EQ(answer["ok"], true);
    EXPECT_EQ(fs::path(answer["value"]["path"].get<std::string>()), tool.downloads() / name);
    expected[name] = kQuickPieces * kPiece.size();
  }
  EXPECT_EQ(tool.downloaded(), expected);
}

std::string upload_begin_line() { return R"({"command":"studio_upload_begin","args":{}})"; }

// Told to end while a save streams and an upload is open, the tool takes the way out that closing
// the window takes: the save answers and removes its file, the upload goes, and the exit status
// says which signal ended it.
TEST(QuarnCallEnd, EndSignalsTakeTheClosePath) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    SlowService service;
    ParallelTool tool(service.origin());
    const Json upload = tool.answer(tool.send(upload_begin_line()));
    ASSERT_EQ(upload["ok"], true);
    ASSERT_TRUE(fs::exists(tool.uploads() / upload["value"].get<std::string>()));
    const int save = tool.send(save_line("slow-term", "term"));
    ASSERT_TRUE(tool.streaming("slow-term"));

    const auto status = tool.end(signal);
    ASSERT_TRUE(status) << "the tool did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + signal) << "wait status " << *status;
    EXPECT_EQ(tool.answer(save, milliseconds(0))["ok"], false);
    EXPECT_TRUE(tool.downloaded().empty());
    EXPECT_TRUE(test::files_in(tool.uploads()).empty());
  }
}

// A run killed outright leaves its partial download and its upload; the next start removes both,
// and nothing of the user's, whatever its name or age.
TEST(QuarnCallEnd, NextStartRemovesWhatAKilledRunLeft) {
  SlowService service;
  ParallelTool killed(service.origin());
  const Json upload = killed.answer(killed.send(upload_begin_line()));
  ASSERT_EQ(upload["ok"], true);
  killed.send(save_line("slow-kill", "kill"));
  ASSERT_TRUE(killed.streaming("slow-kill"));
  ASSERT_TRUE(killed.end(SIGKILL));
  ASSERT_TRUE(killed.downloaded().contains("slow-kill~quarn.part"));
  ASSERT_EQ(test::files_in(killed.uploads()), std::vector<std::string>{upload["value"].get<std::string>()});
  for (const char* name : {"report.part", "slow-kill.part"}) {
    test::write_file(killed.downloads() / name, "the user's");
    fs::last_write_time(killed.downloads() / name, fs::file_time_type::clock::now() - std::chrono::minutes(5));
  }

  ParallelTool next(service.origin(), killed.home());
  next.close_input();
  const auto status = next.end(0);
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_EQ(killed.downloaded(), (std::map<std::string, std::uintmax_t>{{"report.part", 10}, {"slow-kill.part", 10}}));
  EXPECT_TRUE(test::files_in(killed.uploads()).empty());
}

}  // namespace
}  // namespace quarn

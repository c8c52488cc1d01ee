// A run of the program as each platform's main makes it: the page check, the window made on the
// backend, and the way out after the event loop.
#include "shell/program_run.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "recording_platform.h"
#include "shell/run_status.h"

namespace quarn::shell {
namespace {

using testing::RecordingPlatform;

// Nothing answers there: the backend asks the service nothing until a command runs.
constexpr const char* kNoService = "http://127.0.0.1:9";

TEST(ProgramRun, ABuildRunsOnlyWithItsPage) {
  const EmbeddedFile page{"/index.html", 0, 0, ""};
  const EmbeddedFile script{"/assets/app.js", 0, 0, ""};
  struct Case {
    const char* what;
    std::vector<EmbeddedFile> files;
    bool runs;
  };
  const Case cases[] = {
      {"the page among other files", {script, page}, true},
      {"other files only", {script}, false},
      {"nothing at all", {}, false},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(carries_page(c.files), c.runs) << c.what;
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, c.runs ? "" : "ZOLT Quarn was built without its page (/index.html).\n") << c.what;
  }
}

// The loop can end without the window closing (as a failed start ends it): the close path runs
// anyway, which ends the event loop, and the window goes with the loop's own status kept.
TEST(ProgramRun, TheWindowIsMadeOnTheBackendAndClosedAfterTheLoop) {
  struct Watched final : RecordingPlatform {
    Watched(Backend& backend, int& quits) : RecordingPlatform(backend), seen(quits) {}
    ~Watched() override { seen = quits; }
    int& seen;
  };
  ProgramRun run;
  EngineBase* made = nullptr;
  int quits_when_gone = -1;
  run.start(
      [&](Backend& backend) {
        auto window = std::make_unique<Watched>(backend, quits_when_gone);
        made = window.get();
        return window;
      },
      kNoService);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(run.window(), made);
  EXPECT_EQ(run.finish(3), 3);
  EXPECT_EQ(quits_when_gone, 1);
  EXPECT_EQ(run.window(), nullptr);
}

TEST(ProgramRun, AWindowThatCannotBeBuiltStopsTheRun) {
  ProgramRun run;
  ::testing::internal::CaptureStderr();
  run.start([](Backend&) -> std::unique_ptr<EngineBase> { throw std::runtime_error("no display"); }, kNoService);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "error while running ZOLT Quarn: the window could not be built: no display\n");
  EXPECT_EQ(run.window(), nullptr);
  EXPECT_EQ(run.finish(0), 1);
}

}  // namespace
}  // namespace quarn::shell

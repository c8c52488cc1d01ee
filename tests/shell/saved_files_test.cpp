// Which saved files the page may have opened (only videos this session saved, still on disk), and
// which it may ask about.
#include "shell/saved_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace quarn::shell {
namespace {

// Runs SavedFiles against real files in a temporary folder, with an opener that only records the
// path it is given. Tests call saved() to create and announce a file, then open() to see whether
// it is refused.
class SavedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name in the folder name keeps tests apart when they run at the same time.
    folder_ = std::filesystem::temp_directory_path() /
              ("quarn-saved-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // A file the saver wrote and announced, its path as UTF-8 text, as the saver announces it.
  std::string saved(const std::string& name) {
    // Going through u8string makes the bytes count as UTF-8 on every platform; a path built from a
    // plain std::string uses the native encoding.
    const std::filesystem::path file = folder_ / std::u8string(name.begin(), name.end());
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is announced.
    std::ofstream(file) << "video";
    const std::u8string text = file.u8string();
    std::string path(text.begin(), text.end());
    files_.remember(CommandResult::success(Json{{"path", path}}));
    return path;
  }

  // The refusal sentence, or nullopt when the file went to the opener.
  std::optional<std::string> open(const std::string& path) {
    // Cleared so that a path left by an earlier call cannot satisfy the check below.
    opened_.clear();
    std::optional<std::string> refusal;
    // The callback writes to a local that is read right after the call, so the answer has to
    // arrive before files_.open returns.
    files_.open(Json{{"path", path}}, [&](const CommandResult& result) {
      if (!result.ok) refusal = result.error;
    });
    // An answer that never came would also leave refusal empty. Comparing the recorded path
    // catches that, as opened_ would still be blank.
    if (!refusal) {
      EXPECT_EQ(opened_, path);
    }
    return refusal;
  }

  std::filesystem::path folder_;
  std::string opened_;
  // Declared after opened_, which its lambda writes to, so it is destroyed first and never
  // outlives that string.
  SavedFiles files_{[this](const std::string& path, const ReplySink& sink) {
    opened_ = path;
    sink(CommandResult::success(nullptr));
  }};
};

// Each file exists and was announced, so the name alone decides. The last extension counts, in any
// letter case: "clip.mp4.exe" is refused and "Clip.MP4" opens.
TEST_F(SavedFilesTest, OnlyVideoNamesOpen) {
  const struct {
    const char* name;
    bool opens;
  } cases[] = {
      {"clip.mp4", true},          {"Clip.MP4", true},
      {"reaction.webm", true},     {"talk.mov", true},
      {"old.avi", true},           {"film.mkv", true},
      {"clip.mp4.desktop", false}, {"clip.mp4.exe", false},
      {"clip.sh", false},          {"clip", false},
      {"clip.mp4 ", false},        {"notes.txt", false},
      {"clip.html", false},        {"résumé vidéo.mp4", true},
  };
  for (const auto& c : cases) {
    const std::string path = saved(c.name);
    EXPECT_EQ(!open(path).has_value(), c.opens) << c.name;
  }
}

TEST_F(SavedFilesTest, RefusesWhatThisSessionDidNotSave) {
  const std::string path = saved("clip.mp4");
  // Lies in the same folder with a video name, so only the missing announcement can cause the
  // refusal.
  const std::string other = (folder_ / "other.mp4").string();
  std::ofstream(other) << "video";
  EXPECT_EQ(open(other), "ZOLT Quarn only opens videos it saved since it started.");
  // A failed save and a path that is not text must add nothing, and must not disturb the file
  // remembered before them.
  files_.remember(CommandResult::failure("Saving failed."));
  files_.remember(CommandResult::success(Json{{"path", 7}}));
  EXPECT_EQ(open(other), "ZOLT Quarn only opens videos it saved since it started.");
  EXPECT_EQ(open(path), std::nullopt);
}

TEST_F(SavedFilesTest, AFileThatIsGoneOrNotAFileIsNotOpened) {
  const std::string gone = saved("gone.mp4");
  std::filesystem::remove(gone);
  EXPECT_EQ(open(gone), "That file is not there any more.");
  // The path was announced as a file and a folder then takes its place, so being remembered is not
  // enough: the disk is looked at again on opening.
  const std::string folder = saved("folder.mp4");
  std::filesystem::remove(folder);
  std::filesystem::create_directory(folder);
  EXPECT_EQ(open(folder), "That file is not there any more.");
}

TEST_F(SavedFilesTest, SaysWhetherASavedFileIsStillThere) {
  const auto exists = [&](const std::string& path) {
    // Starting from a failure makes a callback that never ran show up as "no answer". A success is
    // dumped as JSON, so the booleans read "true" and "false".
    CommandResult answer = CommandResult::failure("no answer");
    files_.exists(Json{{"path", path}}, [&](const CommandResult& result) { answer = result; });
    return answer.ok ? answer.value.dump() : answer.error;
  };
  // Not a video, yet it gets an answer: the limit on extensions applies to opening, not to asking.
  const std::string kept = saved("kept.csv");
  const std::string moved = saved("moved.mp4");
  std::filesystem::rename(moved, folder_ / "elsewhere.mp4");
  const std::string replaced = saved("replaced.mp4");
  std::filesystem::remove(replaced);
  std::filesystem::create_directory(replaced);
  // Holds the content saved as moved.mp4, but files are remembered by path, so the new name counts
  // as unknown.
  const std::string never = (folder_ / "elsewhere.mp4").string();

  EXPECT_EQ(exists(kept), "true");
  EXPECT_EQ(exists(moved), "false");
  EXPECT_EQ(exists(replaced), "false");
  // Present on disk, but not saved by this session: nothing is said about it.
  EXPECT_EQ(exists(never), "ZOLT Quarn only answers for files it saved since it started.");
  EXPECT_EQ(exists(""), "ZOLT Quarn only answers for files it saved since it started.");
}

// A number in place of the path is refused with a sentence about the argument, not the one for an
// unknown file.
TEST_F(SavedFilesTest, ArgumentsMustNameAPath) {
  std::optional<std::string> refusal;
  files_.open(Json{{"path", 1}}, [&](const CommandResult& result) { refusal = result.error; });
  EXPECT_EQ(refusal, "open_saved_file needs `path` as text.");
}

}  // namespace
}  // namespace quarn::shell

// save_text_file: the saver's name and safety rules for text the page hands over whole.
#include <gtest/gtest.h>

#include "commands/command_work.h"
#include "file_test_support.h"
#include "files/file_limits.h"
#include "scoped_env.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;

class SaveTextFile : public ::testing::Test {
 protected:
  ScopedEnv env;
  ApiState state;

  CommandResult save(const std::string& name, const std::string& text) { return save_text_file(state, name, text); }
};

TEST_F(SaveTextFile, CleansTheNameTakesAFreeOneAndNeverOverwrites) {
  fs::create_directories(env.downloads());
  test::write_file(env.downloads() / "creators.csv", "someone else's file");
  test::write_file(env.downloads() / "taken.part", "someone's part file");
  const struct {
    const char* name;
    const char* saved_as;
  } cases[] = {
      {"creators.csv", "creators-2.csv"},
      {"creators.csv", "creators-3.csv"},
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"..\\..\\evil.csv", "evil.csv"},
      {"Café list (final).csv", "Caf--list--final-.csv"},
      {"", "export.txt"},
      {"taken.csv", "taken.csv"},
  };
  for (const auto& c : cases) {
    const auto result = save(c.name, std::string("\xEF\xBB\xBFName\r\n") + c.name + "\r\n");
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    EXPECT_EQ(result.value["path"], (env.downloads() / c.saved_as).string()) << c.name;
    EXPECT_EQ(test::read_file(env.downloads() / c.saved_as), std::string("\xEF\xBB\xBFName\r\n") + c.name + "\r\n");
  }
  EXPECT_EQ(test::read_file(env.downloads() / "creators.csv"), "someone else's file");
  EXPECT_EQ(test::read_file(env.downloads() / "taken.part"), "someone's part file");
  // Only the files named above: no temporary file is left behind, nothing is written elsewhere.
  EXPECT_EQ(test::files_in(env.root).size(), 2u + std::size(cases));
}

// A text file keeps its own kind through the numbering: the name's extension, else ".txt"; never
// the video extension the downloads fall back on.
TEST_F(SaveTextFile, NumbersANameWithATextExtension) {
  const struct {
    const char* name;
    const char* saved_as;
  } cases[] = {
      {"notes", "notes"},           {"notes", "notes-2.txt"},       {"notes", "notes-3.txt"},
      {"", "export.txt"},           {"../", "export-2.txt"},        {"table.csv", "table.csv"},
      {"table.csv", "table-2.csv"}, {"rows.tar.gz", "rows.tar.gz"}, {"rows.tar.gz", "rows.tar-2.gz"},
  };
  for (const auto& c : cases) {
    const auto result = save(c.name, "a,b\r\n");
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    EXPECT_EQ(result.value["path"], (env.downloads() / c.saved_as).string()) << c.name;
  }
  EXPECT_EQ(test::files_in(env.downloads()).size(), std::size(cases));
}

TEST_F(SaveTextFile, RefusesTextOverTheLimit) {
  const std::string at_limit(kMaxTextFileBytes, 'a');
  EXPECT_TRUE(save("big.csv", at_limit).ok);
  EXPECT_EQ(save("bigger.csv", at_limit + "a").error, "That text is larger than this desktop app will save.");
  EXPECT_EQ(test::files_in(env.downloads()), (std::vector<std::string>{"big.csv"}));
}

TEST_F(SaveTextFile, FolderProblemsAndWriteFailuresLeaveNothingBehind) {
  test::write_file(env.root / "plain-file", "");
#ifdef _WIN32
  {
    // The known folder is looked up only while something has its name: here a plain file.
    const test::DownloadsRedirect redirect(env.root / "plain-file");
    EXPECT_EQ(save("list.csv", "x").error, "Could not open the Downloads folder.");
  }
#else
  test::write_file(env.config / "user-dirs.dirs",
                   "XDG_DOWNLOAD_DIR=\"" + (env.root / "plain-file/dl").string() + "\"\n");
  EXPECT_EQ(save("list.csv", "x").error, "Could not open the Downloads folder.");
#endif

  // Files of this process may not grow past 1 MiB for a moment: the write fails, and the temporary
  // file is removed.
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no per-process limit on file size to make a write fail";
#else
  test::write_file(env.config / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
  const auto result =
      test::with_file_size_limit(1u << 20, [&] { return save("list.csv", std::string(2u << 20, 'x')); });
  EXPECT_EQ(result.error, "Could not write the download.");
  EXPECT_TRUE(test::files_in(env.downloads()).empty());
#endif
}

}  // namespace
}  // namespace quarn

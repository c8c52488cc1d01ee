#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <latch>
#include <map>
#include <set>
#include <thread>

#include "files/download_names.h"
#include "files/file_system.h"
#include "platform.h"
#include "scoped_env.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using namespace std::string_literals;

struct NameCase {
  std::string suggested;
  std::string cleaned;
};

TEST(SafeFileName, CleansSuggestedNames) {
  const std::string long_tail = std::string(115, 'y') + ".mp4";
  const std::vector<NameCase> cases = {
      {"clip.mp4", "clip.mp4"},
      {"My clip (final).mp4", "My-clip--final-.mp4"},
      {"..\\..\\evil.mp4", "evil.mp4"},
      {"../../etc/passwd", "passwd"},
      {"folder/sub\\name.mp4", "name.mp4"},
      {"trailing/", "trailing"},
      {"", "video.mp4"},
      {"..", "video.mp4"},
      {"a/..", "video.mp4"},
      {"/", "video.mp4"},
      {"C:", "video.mp4"},
      {"C:\\", "video.mp4"},
      {"C:evil.mp4", "evil.mp4"},
      {"...", "video.mp4"},
      {"---", "video.mp4"},
      {"-.-abc.-", "-abc"},
      {".-x-.", "-x-"},
      {"r\xC3\xA9sum\xC3\xA9.mp4", "r-sum-.mp4"},
      {"emoji \xF0\x9F\x98\x80.mp4", "emoji--.mp4"},
      {"tab\tnew\nline.mp4", "tab-new-line.mp4"},
      {"under_score-dash.MP4", "under_score-dash.MP4"},
      {std::string(10, 'x') + "-" + long_tail, long_tail},
      {std::string(10, 'x') + "." + long_tail, long_tail},  // no hidden file after the cut
      // Names Windows reads as devices, whatever follows the first dot, in any case.
      {"CON", "_CON"},
      {"aux.mp4", "_aux.mp4"},
      {"Com1.tar.gz", "_Com1.tar.gz"},
      {"LPT9", "_LPT9"},
      {"nul.", "_nul"},
      {"prn..mp4", "_prn..mp4"},
      {"folder/COM0.mp4", "_COM0.mp4"},
      {"AUX." + std::string(116, 'z'), "_UX." + std::string(116, 'z')},  // no room for one more
      // Only those: longer names, other numbers, the name elsewhere than before the first dot.
      {"CONSOLE.mp4", "CONSOLE.mp4"},
      {"COM10.mp4", "COM10.mp4"},
      {"xCON.mp4", "xCON.mp4"},
      {"clip.CON", "clip.CON"},
      {"PRN-2.mp4", "PRN-2.mp4"},
      {"CONIN$", "CONIN"},
  };
  for (const auto& c : cases) EXPECT_EQ(safe_file_name(c.suggested), c.cleaned) << "suggested: " << c.suggested;
}

TEST(SafeFileName, KeepsTheLast120Characters) {
  const std::string name = std::string(10, 'a') + std::string(116, 'b') + ".mp4";
  ASSERT_EQ(name.size(), 130u);
  EXPECT_EQ(safe_file_name(name), name.substr(10));
}

// Every dangerous name of the collected lists stays one plain component inside the folder.
TEST(SafeFileName, DangerousNamesStayInsideTheFolder) {
  const fs::path corpora = fs::path(QUARN_SOURCE_DIR) / "tests/corpora/filenames";
  const fs::path folder = "/home/user/Downloads";
  std::size_t checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpora)) {
    if (entry.path().extension() != ".txt" || entry.path().filename() == "SOURCE.txt") continue;
    std::ifstream list(entry.path(), std::ios::binary);
    for (std::string line; std::getline(list, line);) {
      if (line.starts_with("#")) continue;
      const std::string name = safe_file_name(line);
      SCOPED_TRACE("input: " + line);
      ASSERT_FALSE(name.empty());
      ASSERT_LE(name.size(), 120u);
      ASSERT_NE(name.front(), '.');
      ASSERT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._"),
                std::string::npos);
      ASSERT_EQ((folder / name).lexically_normal().parent_path(), folder);
      ++checked;
    }
  }
  EXPECT_GT(checked, 500u);  // the lists were found and read
}

TEST(SplitExtension, DotThatStartsTheNameIsNoExtension) {
  EXPECT_EQ(split_extension("clip.mp4").stem, "clip");
  EXPECT_EQ(split_extension("clip.mp4").extension, "mp4");
  EXPECT_EQ(split_extension("a.b.c").stem, "a.b");
  EXPECT_EQ(split_extension("clip").extension, std::nullopt);
  EXPECT_EQ(split_extension(".hidden").extension, std::nullopt);
  EXPECT_EQ(split_extension("clip.").extension, "");
}

class DownloadFolder : public ::testing::Test {
 protected:
  ScopedEnv env;
  fs::path folder = env.root / "dl";
  std::shared_ptr<const OpenFolder> opened;
  void SetUp() override {
    fs::create_directories(folder);
    opened = platform::open_folder(folder);
    ASSERT_TRUE(opened);
  }
  void touch(const std::string& name, const std::string& bytes = "theirs") { test::write_file(folder / name, bytes); }
  std::optional<OwnedFile> temporary_for(const fs::path& final_name) const {
    return create_temporary_for(opened, final_name);
  }
};

// Writes `bytes` through a temporary file and moves it to a free name made from `name`.
std::optional<fs::path> save_as(const fs::path& folder, const std::string& name, const std::string& bytes = "ours") {
  const auto opened = platform::open_folder(folder);
  const auto free_name = opened ? free_download_name(*opened, name) : std::nullopt;
  if (!free_name) return std::nullopt;
  auto temporary = create_temporary_for(opened, *free_name);
  if (!temporary || !write_all(temporary->fd.get(), bytes.data(), bytes.size())) return std::nullopt;
  const auto saved = move_to_free_name(*temporary, name);
  if (!saved) return std::nullopt;
  return folder / *saved;
}

TEST_F(DownloadFolder, NumbersTakenNames) {
  EXPECT_EQ(save_as(folder, "clip.mp4"), folder / "clip.mp4");
  EXPECT_EQ(save_as(folder, "clip.mp4"), folder / "clip-2.mp4");
  EXPECT_EQ(save_as(folder, "clip.mp4"), folder / "clip-3.mp4");
  // A name without an extension is used as it is while free, then numbered as an mp4.
  EXPECT_EQ(save_as(folder, "clip"), folder / "clip");
  EXPECT_EQ(save_as(folder, "clip"), folder / "clip-4.mp4");
  EXPECT_EQ(test::files_in(folder).size(), 5u);  // no temporary file left
}

TEST_F(DownloadFolder, PlantedLinkIsTakenNotFollowed) {
#ifdef _WIN32
  GTEST_SKIP() << "Wine shows a Linux link as a plain file and makes no Windows link to plant";
#endif
  const fs::path outside = env.root / "outside.txt";
  fs::create_symlink(outside, folder / "clip.mp4");
  EXPECT_EQ(free_download_name(*opened, "clip.mp4"), "clip-2.mp4");
  EXPECT_EQ(save_as(folder, "clip.mp4"), folder / "clip-2.mp4");
  EXPECT_FALSE(fs::exists(outside));
}

TEST_F(DownloadFolder, ProcessIdNameIsTheLastResortAndNeverOverwritten) {
  // Process ids wrap, so this process's id may itself be one of the numbers; its name stays free.
  touch("clip.mp4");
  for (int n = 2; n <= 999; ++n)
    if (n != static_cast<int>(platform::process_id())) touch("clip-" + std::to_string(n) + ".mp4");
  const std::string pid_name = "clip-" + std::to_string(platform::process_id()) + ".mp4";
  EXPECT_EQ(save_as(folder, "clip.mp4"), folder / pid_name);

  // Once even that name is someone else's, nothing is taken and their file is untouched.
  fs::remove(folder / pid_name);
  touch(pid_name, "precious");
  EXPECT_FALSE(free_download_name(*opened, "clip.mp4"));
  auto temporary = temporary_for("clip.mp4");
  ASSERT_TRUE(temporary);
  EXPECT_FALSE(move_to_free_name(*temporary, "clip.mp4"));
  EXPECT_EQ(test::read_file(folder / pid_name), "precious");
}

TEST_F(DownloadFolder, TemporaryNameIsNeverShared) {
  auto first = temporary_for("clip-2.mp4");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->path(), folder / "clip-2~quarn.part");
  auto second = temporary_for("clip-2.mp4");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->path(), folder / "clip-2~quarn-1.part");

  // A final name that itself ends in ".part" is not written as its own temporary file.
  EXPECT_EQ(temporary_for("x.part")->path(), folder / "x~quarn.part");
}

struct TemporaryNameCase {
  std::string name;
  bool temporary;
};

// Only the saver's own form counts: a user's "name.part", or a cleaned name (which never holds
// "~"), never does.
TEST(TemporaryName, OnlyTheSaversOwnForm) {
  const std::vector<TemporaryNameCase> cases = {
      {"clip~quarn.part", true},      {"clip-2~quarn-17.part", true}, {"a.b~quarn-1.part", true},
      {"x~quarn~quarn.part", true},   {"report.part", false},         {"report.1.part", false},
      {"~quarn.part", false},         {"clip~quarn-.part", false},    {"clip~quarn-1a.part", false},
      {"clip~quarn.part.mp4", false}, {"clip~quarnx.part", false},    {"clip~QUARN.part", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_temporary_name(c.name), c.temporary) << c.name;
  EXPECT_FALSE(is_temporary_name(safe_file_name("clip~quarn.part")));
}

// A killed save leaves its temporary file unlocked: written, closed, never moved or removed.
void leave_behind(std::optional<OwnedFile> temporary, const std::string& bytes) {
  ASSERT_TRUE(temporary);
  ASSERT_TRUE(write_all(temporary->fd.get(), bytes.data(), bytes.size()));
}

// A temporary file that a killed save left behind is taken over, however new; one a save in
// progress holds is not, and neither is any file of the user's, however old.
TEST_F(DownloadFolder, LeftoverOfASaveIsReplacedAndNothingElse) {
  const auto age = [&](const std::string& name) { test::age_file(folder / name, std::chrono::minutes(5)); };
  leave_behind(temporary_for("old.mp4"), "left by a killed save");
  EXPECT_EQ(temporary_for("old.mp4")->path(), folder / "old~quarn.part");
  EXPECT_EQ(fs::file_size(folder / "old~quarn.part"), 0u);

  touch("report.part", "the user's own");
  age("report.part");
  touch("report.1.part", "the user's own too");
  age("report.1.part");
  EXPECT_EQ(temporary_for("report.mp4")->path(), folder / "report~quarn.part");
  EXPECT_EQ(test::read_file(folder / "report.part"), "the user's own");
  EXPECT_EQ(test::read_file(folder / "report.1.part"), "the user's own too");

  const auto held = temporary_for("held.mp4");
  age("held~quarn.part");
  EXPECT_EQ(temporary_for("held.mp4")->path(), folder / "held~quarn-1.part");
  EXPECT_TRUE(held->still_ours());
}

// What a start removes: leftovers of killed saves only, not the files of saves in progress, not
// the user's files of any name or age, not folders.
TEST_F(DownloadFolder, StartRemovesOnlyLeftovers) {
  leave_behind(temporary_for("a.mp4"), "left");
  leave_behind(temporary_for("a.mp4"), "left too");
  const auto running = temporary_for("b.mp4");
  for (const char* name : {"report.part", "c.1.part", "d.mp4", "e.part.mp4"}) {
    touch(name);
    test::age_file(folder / name, std::chrono::minutes(5));
  }
  fs::create_directories(folder / "f~quarn.part");
  remove_left_over_temporaries(*opened);
  EXPECT_EQ(test::files_in(folder),
            (std::vector<std::string>{"b~quarn.part", "c.1.part", "d.mp4", "e.part.mp4", "report.part"}));
  EXPECT_TRUE(fs::is_directory(folder / "f~quarn.part"));
  EXPECT_TRUE(running->still_ours());
}

TEST_F(DownloadFolder, NameTakenMeanwhileGivesTheNextFreeName) {
  auto temporary = temporary_for(*free_download_name(*opened, "clip.mp4"));
  touch("clip.mp4", "theirs, made while the save ran");
  EXPECT_EQ(move_to_free_name(*temporary, "clip.mp4"), "clip-2.mp4");
  EXPECT_EQ(test::read_file(folder / "clip.mp4"), "theirs, made while the save ran");
}

// Another program (or another save checking for leftovers) may open a finished temporary file for
// a moment, just as it is checked and moved: the save waits the moment out instead of failing.
TEST_F(DownloadFolder, TemporaryHeldForAMomentStillMoves) {
  auto temporary = temporary_for(*free_download_name(*opened, "clip.mp4"));
  ASSERT_TRUE(temporary && write_all(temporary->fd.get(), "ours", 4) && temporary->fd.close_checked());
  std::promise<void> holding;
  std::thread holder([&] {
    const test::FileHold hold(temporary->path());
    holding.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  });
  holding.get_future().wait();
  EXPECT_EQ(move_to_free_name(*temporary, "clip.mp4"), "clip.mp4");
  holder.join();
  EXPECT_EQ(test::read_file(folder / "clip.mp4"), "ours");
  EXPECT_EQ(test::files_in(folder).size(), 1u);
}

TEST_F(DownloadFolder, RemovesOnlyItsOwnFile) {
  const auto temporary = temporary_for("clip.mp4");
  // Moved away rather than deleted: Windows keeps the name of a deleted file that is still open.
  fs::rename(temporary->path(), folder / "moved.part");
  touch("clip~quarn.part", "replaced by someone else");
  temporary->remove_if_ours();
  EXPECT_EQ(test::read_file(folder / "clip~quarn.part"), "replaced by someone else");
}

// Every dangerous name of the collected lists, saved for real, gives a plain file in the folder
// holding what was written: a name the system would read as a device or a path never reaches it.
// Each cleaned name is saved once; many inputs clean to the same name.
TEST_F(DownloadFolder, DangerousNamesSaveAsPlainFiles) {
  const fs::path corpora = fs::path(QUARN_SOURCE_DIR) / "tests/corpora/filenames";
  std::map<std::string, std::string> inputs;  // cleaned name -> the first input that gave it
  for (const auto& entry : fs::recursive_directory_iterator(corpora)) {
    if (entry.path().extension() != ".txt" || entry.path().filename() == "SOURCE.txt") continue;
    std::ifstream list(entry.path(), std::ios::binary);
    for (std::string line; std::getline(list, line);) {
      if (!line.starts_with("#")) inputs.emplace(safe_file_name(line), line);
    }
  }
  for (const auto& [name, input] : inputs) {
    SCOPED_TRACE("input: " + input);
    const auto path = save_as(folder, name, input);
    ASSERT_TRUE(path);
    ASSERT_EQ(path->parent_path(), folder);  // Windows folds case: "AB" and "ab" may be numbered apart
    ASSERT_TRUE(fs::is_regular_file(*path));
    ASSERT_EQ(test::read_file(*path), input);
  }
  EXPECT_EQ(test::files_in(folder).size(), inputs.size());  // one file each, no temporary file left
}

// Saves of one name that run at the same time each end in a file of their own, whole.
TEST_F(DownloadFolder, ConcurrentSavesOfOneNameStayApart) {
  constexpr int kSaves = 20;
  const auto content = [](int save) { return std::string(std::size_t{256} * 1024, static_cast<char>('A' + save)); };
  std::vector<std::optional<fs::path>> saved(kSaves);
  std::latch start(kSaves);
  std::vector<std::thread> saves;
  saves.reserve(kSaves);
  for (int i = 0; i < kSaves; ++i) {
    saves.emplace_back([&, i] {
      start.arrive_and_wait();
      saved[i] = save_as(folder, "clip.mp4", content(i));
    });
  }
  for (auto& save : saves) save.join();

  std::set<fs::path> names;
  for (int i = 0; i < kSaves; ++i) {
    ASSERT_TRUE(saved[i]) << "save " << i;
    EXPECT_EQ(test::read_file(*saved[i]), content(i)) << *saved[i];
    names.insert(*saved[i]);
  }
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kSaves));
  EXPECT_EQ(test::files_in(folder).size(), static_cast<std::size_t>(kSaves));  // no temporary file left
}

// Paths reach the page as UTF-8 text, and text from the page names the same file again.
TEST_F(DownloadFolder, NonAsciiFolderNamesSurviveAsText) {
  const std::vector<std::string> names = {
      "T\u00E9l\u00E9chargements",                         // Latin accents
      "\u4E0B\u8F7D",                                      // CJK
      "clips \U0001F3AC",                                  // beyond the 16-bit plane: a surrogate pair on Windows
      "\u0417\u0430\u0433\u0440\u0443\u0437\u043A\u0438",  // Cyrillic
  };
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const fs::path sub = folder / platform::text_path(name);
    fs::create_directories(sub);
    const auto path = save_as(sub, "clip.mp4");
    ASSERT_TRUE(path);
    const std::string text = platform::path_text(*path);
    EXPECT_TRUE(text.ends_with(name + (fs::path::preferred_separator == '/' ? "/" : "\\") + "clip.mp4")) << text;
    EXPECT_EQ(platform::text_path(text), *path);
    EXPECT_EQ(test::read_file(platform::text_path(text)), "ours");
  }
}

TEST(PathText, WhatCannotBeTextBecomesTheReplacementCharacter) {
#ifdef _WIN32
  const fs::path path(std::wstring(L"a") + wchar_t(0xD800) + L"!");  // an unpaired surrogate
#else
  const fs::path path("a\xFF!");  // not UTF-8
#endif
  EXPECT_EQ(platform::path_text(path), "a\uFFFD!");
}

#ifdef _WIN32
// The Downloads known folder while it exists, else the profile folder joined with "Downloads".
TEST(DownloadsFolderLookup, KnownFolderThenProfile) {
  ScopedEnv env;  // points the known folder at env.downloads()
  EXPECT_EQ(downloads_folder(), env.downloads());

  const fs::path moved = env.root / platform::text_path("Descargas \u2713");
  test::DownloadsRedirect redirect(moved);
  EXPECT_EQ(platform::user_download_folder(), std::nullopt);  // not there yet
  fs::create_directories(moved);
  EXPECT_EQ(downloads_folder(), moved);

  fs::remove(moved);
  const auto profile = test::get_env("USERPROFILE");
  ASSERT_TRUE(profile);
  EXPECT_EQ(platform::home_folder(), fs::path(*profile));
  EXPECT_EQ(downloads_folder(), fs::path(*profile) / "Downloads");
}

TEST(TemporaryRoot, IsTheUsersTemporaryFolder) {
  ScopedEnv env;  // TMP and TEMP point at env.runtime
  EXPECT_EQ(platform::temporary_root(), env.runtime);
}
#endif

struct UserDirsCase {
  std::string text;
  std::optional<std::string> folder;  // below HOME when it starts with "~"; nullopt: not configured
};

// Every case gets a home of its own in the same process: what an earlier home's file named must not
// linger in a later answer.
TEST(UserDownloadFolder, ReadsTheWayTheDesktopDoes) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps the Downloads folder as a known folder, not in user-dirs.dirs";
#endif
  const std::vector<UserDirsCase> cases = {
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", "~/Downloads"},
      {"XDG_DOWNLOAD_DIR=\"/srv/dl/\"", "/srv/dl"},
      {"  XDG_DOWNLOAD_DIR =\t\"$HOME/T\xC3\xA9l\xC3\xA9"
       "chargements\" # note",
       "~/T\xC3\xA9l\xC3\xA9"
       "chargements"},
      {"XDG_DOWNLOAD_DIR=\"$HOME\"", "~"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/\"", "~"},
      {"XDG_DOWNLOAD_DIR=\"/a\"\nXDG_DOWNLOAD_DIR=\"/b\"\n", "/b"},
      {"XDG_DOWNLOAD_DIR=\"/a\"\nXDG_DOWNLOAD_DIR=\"relative\"\n", "/a"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", std::nullopt},
      {"# XDG_DOWNLOAD_DIR=\"/commented\"", std::nullopt},
      {"XDG_DOWNLOAD_DIR=/unquoted", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"relative/dir\"", std::nullopt},
      // GLib takes whatever follows "$HOME" as a path below the home folder.
      {"XDG_DOWNLOAD_DIR=\"$HOMEX/dir\"", "~/X/dir"},
      {"XDG_DOWNLOAD_DIR=\"/unterminated", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"/\"", std::nullopt},
      {"", std::nullopt},
      // GLib reads the file as text that ends at its first NUL; a folder never holds one, for the
      // system would stop there and write into the folder above.
      {"XDG_DOWNLOAD_DIR=\"/srv/\0dl\""s, std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"/a\"\n\0\nXDG_DOWNLOAD_DIR=\"/b\""s, "/a"},
  };
  for (const auto& c : cases) {
    const ScopedEnv env;
    test::write_file(env.config / "user-dirs.dirs", c.text);
    const auto found = platform::user_download_folder();
    const auto expected = c.folder && c.folder->starts_with("~")
                              ? std::optional<std::string>(env.home.string() + c.folder->substr(1))
                              : c.folder;
    EXPECT_EQ(found ? std::optional<std::string>(found->string()) : std::nullopt, expected) << c.text;
  }
}

TEST(DownloadsFolderLookup, UserDirsThenHome) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps the Downloads folder as a known folder, not in user-dirs.dirs";
#endif
  ScopedEnv env;
  EXPECT_EQ(downloads_folder(), env.home / "Downloads");

  test::write_file(env.config / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n");
  EXPECT_EQ(downloads_folder(), env.home / "Fetched");

  // Without XDG_CONFIG_HOME the file lives in ~/.config. The absolute folder it names stays inside
  // this test's own folder: a save that followed it must not land anywhere real.
  env.set("XDG_CONFIG_HOME", std::nullopt);
  fs::create_directories(env.home / ".config");
  const fs::path elsewhere = env.root / "elsewhere";
  test::write_file(env.home / ".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"" + elsewhere.string() + "\"\n");
  EXPECT_EQ(downloads_folder(), elsewhere);
}

}  // namespace
}  // namespace quarn

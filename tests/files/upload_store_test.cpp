/*
 * Drives uploads through their whole life: a begin creates an empty file named by the id it
 * returns, chunks append to it, and a take, a discard or a stop ends it. Most tests call the
 * command functions directly on the fixture's own state, then compare the answer with what is on
 * disk. Two tests build a Backend, whose start clears leftovers and whose stop discards open
 * uploads. Each test runs in a private environment, so the folder it inspects holds only what it
 * put there.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <vector>

#include "commands/api_state.h"
#include "commands/backend.h"
#include "commands/command_work.h"
#include "files/file_limits.h"
#include "files/file_system.h"
#include "files/upload_store.h"
#include "scoped_env.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;

// These sentences are compared in full, so a change of wording in the commands has to be made here
// too.
constexpr const char* kExpired = "That recording expired. Record the reaction again.";
constexpr const char* kTooLarge = "That recording is too large. Record a shorter reaction.";
constexpr const char* kWriteFailed = "Could not write the reaction.";
constexpr const char* kCouldNotStart = "Could not start the upload.";
constexpr const char* kLockFailed = "The session lock failed. Retry.";

std::vector<std::uint8_t> bytes(std::size_t size, std::uint8_t value = 7) {
  return std::vector<std::uint8_t>(size, value);
}

// Throws out of the callback while the store is held, after which the store's users report the
// lock as failed. An int is thrown so that the handler catches this throw and hides no real
// exception.
void break_lock(Guarded<UploadStore>& store) {
  try {
    store.with([](UploadStore&) { throw 1; });
  } catch (int) {
  }
}

// Points the folder the uploads are kept under at `folder`: the runtime folder on Linux, the
// user's temporary folder (TMP, else TEMP) on Windows.
void set_temporary_root(ScopedEnv& env, const fs::path& folder) {
#ifdef _WIN32
  env.set("TMP", folder.string());
  env.set("TEMP", folder.string());
#else
  env.set("XDG_RUNTIME_DIR", folder.string());
#endif
}

// Member order matters: the folder's path is built from env, and state is destroyed before env
// puts the old variables back.
class UploadStoreTest : public ::testing::Test {
 protected:
  ScopedEnv env;
  ApiState state;
  // Only a path: nothing is created here, so a test can plant something else in its place before
  // the first begin.
  fs::path folder = env.runtime / "zolt-quarn-desktop";

  std::string begin() {
    const auto result = studio_upload_begin(state);
    EXPECT_TRUE(result.ok) << result.error;
    return result.value.get<std::string>();
  }
  CommandResult chunk(const std::string& id, const std::vector<std::uint8_t>& piece) {
    return studio_upload_chunk(state, id, piece);
  }
  // Counts the store's entries, not the files on disk; the number is copied out because the store
  // is reachable only inside the callback.
  std::size_t entries() {
    std::size_t count = 0;
    state.uploads.with([&](UploadStore& store) { count = store.size(); });
    return count;
  }
};

// Splits an id into its numbers: "up-12-345-6" gives 12, 345 and 6.
std::vector<std::uint64_t> id_fields(const std::string& id) {
  EXPECT_TRUE(id.starts_with("up-")) << id;
  std::vector<std::uint64_t> fields;
  std::size_t pos = 3;
  // The bound includes the end of the string, so that "up-1-2-" gets one more round and its empty
  // last field is reported.
  while (pos <= id.size()) {
    const auto dash = id.find('-', pos);
    const auto field = id.substr(pos, dash == std::string::npos ? std::string::npos : dash - pos);
    // A lone "0" passes, but "07" does not: each number has one spelling only.
    EXPECT_FALSE(field.empty() || (field.size() > 1 && field[0] == '0')) << id;
    fields.push_back(std::stoull(field));
    if (dash == std::string::npos) break;
    pos = dash + 1;
  }
  EXPECT_EQ(fields.size(), 3u) << id;
  return fields;
}

TEST_F(UploadStoreTest, IdsCarryProcessClockAndSequence) {
  const auto before = platform::wall_clock_ns();
  const auto first = id_fields(begin());
  // A failed begin still draws a sequence number.
  set_temporary_root(env, env.root / "not-a-folder");
  // A plain file stands where the root folder should be, so the upload folder cannot be created
  // below it.
  test::write_file(env.root / "not-a-folder", "");
  EXPECT_EQ(studio_upload_begin(state).error, kCouldNotStart);
  set_temporary_root(env, env.runtime);
  const auto third = id_fields(begin());
  const auto after = platform::wall_clock_ns();

  EXPECT_EQ(first[0], platform::process_id());
  EXPECT_GE(first[1], before);
  EXPECT_LE(third[1], after);
  // If the first begin drew 5, the failed one used up 6 and this one has 7.
  EXPECT_EQ(third[2], first[2] + 2);
}

// Run in a freshly started copy of this program, so that no earlier test has drawn a number.
TEST(UploadIds, SequenceStartsAtOneInEachRun) {
  // The threadsafe style starts the program anew for the statement; a plain fork would inherit the
  // counter as earlier tests left it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool counted_from_one = false;
        {
          ScopedEnv env;
          ApiState state;
          const auto first = id_fields(studio_upload_begin(state).value.get<std::string>());
          const auto second = id_fields(studio_upload_begin(state).value.get<std::string>());
          counted_from_one = first[2] == 1 && second[2] == 2;
        }
        std::_Exit(counted_from_one ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(UploadStoreTest, BeginCreatesAPrivateEmptyFile) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no permission bits: the user's temporary folder is private by its access list";
#else
  const std::string id = begin();
  struct stat folder_info {
  }, file_info{};
  // lstat describes a link itself rather than its target, so a link in place of the folder would
  // fail the directory check.
  ASSERT_EQ(lstat(folder.c_str(), &folder_info), 0);
  ASSERT_EQ(lstat((folder / id).c_str(), &file_info), 0);
  EXPECT_TRUE(S_ISDIR(folder_info.st_mode));
  EXPECT_EQ(folder_info.st_mode & 0777, 0700u);
  EXPECT_EQ(file_info.st_mode & 0777, 0600u);
  EXPECT_EQ(file_info.st_size, 0);
#endif
}

TEST_F(UploadStoreTest, ChunkSizeRulesComeBeforeTheLookup) {
  // The id was never issued, so an answer about size shows that the size is judged first. An empty
  // piece succeeds for the same id, and only the single byte gets as far as the lookup.
  EXPECT_EQ(chunk("never-issued", bytes(kMaxUploadChunkBytes + 1)).error, "That upload chunk is too large.");
  const auto empty = chunk("never-issued", {});
  EXPECT_TRUE(empty.ok);
  EXPECT_TRUE(empty.value.is_null());
  EXPECT_EQ(chunk("never-issued", bytes(1)).error, kExpired);

  const std::string id = begin();
  EXPECT_TRUE(chunk(id, bytes(kMaxUploadChunkBytes, 1)).ok);
  EXPECT_TRUE(chunk(id, bytes(3, 2)).ok);
  const std::string content = test::read_file(folder / id);
  ASSERT_EQ(content.size(), kMaxUploadChunkBytes + 3);
  // The two pieces carry different values, so the first and last byte show that the second was
  // appended after the first.
  EXPECT_EQ(content.front(), 1);
  EXPECT_EQ(content.back(), 2);
}

TEST_F(UploadStoreTest, TotalLimitRefusesOnlyThePieceThatWouldCrossIt) {
  const std::string id = begin();
  const auto full = bytes(kMaxUploadChunkBytes);
  // Sends full pieces while the total stays at least 100 bytes under the limit; the remainder,
  // always less than one piece, then brings it to exactly 100 under.
  for (std::uint64_t sent = 0; sent + kMaxUploadChunkBytes <= kMaxReactionBytes - 100; sent += kMaxUploadChunkBytes) {
    ASSERT_TRUE(chunk(id, full).ok);
  }
  const auto rest = kMaxReactionBytes - 100 - fs::file_size(folder / id);
  ASSERT_TRUE(chunk(id, bytes(rest)).ok);

  // 101 bytes would end one past the limit, so the piece is refused whole and the size stays. The
  // upload remains open: 100 more bytes then land exactly on the limit, which is allowed.
  EXPECT_EQ(chunk(id, bytes(101)).error, kTooLarge);
  EXPECT_EQ(fs::file_size(folder / id), kMaxReactionBytes - 100);
  EXPECT_TRUE(chunk(id, bytes(100)).ok);
  EXPECT_EQ(fs::file_size(folder / id), kMaxReactionBytes);
  EXPECT_EQ(chunk(id, bytes(1)).error, kTooLarge);
  fs::remove(folder / id);
}

TEST_F(UploadStoreTest, FileDeletedBehindTheStoreIsNotRecreated) {
  const std::string id = begin();
  fs::remove(folder / id);
  // The folder still exists, so a write that created missing files would succeed here and leave a
  // recording without its beginning.
  EXPECT_EQ(chunk(id, bytes(10)).error, kWriteFailed);
  EXPECT_FALSE(fs::exists(folder / id));
}

TEST_F(UploadStoreTest, TakenAndDiscardedUploadsAreGone) {
  const std::string taken = begin();
  const auto path = take_upload(state.uploads, taken);
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, folder / taken);
  EXPECT_FALSE(take_upload(state.uploads, taken));
  EXPECT_EQ(chunk(taken, bytes(1)).error, kExpired);
  // Removed by hand so that the later check for an empty folder concerns only the two discarded
  // uploads.
  fs::remove(*path);

  const std::string a = begin();
  const std::string b = begin();
  ASSERT_TRUE(chunk(a, bytes(5)).ok);
  discard_uploads(state.uploads);
  EXPECT_EQ(entries(), 0u);
  EXPECT_TRUE(test::files_in(folder).empty());
  EXPECT_EQ(chunk(b, bytes(1)).error, kExpired);
}

// Closing the program discards the uploads still open: nothing can take them any more.
TEST_F(UploadStoreTest, ClosingDiscardsOpenUploads) {
  Backend backend("http://127.0.0.1:1");
  const auto begun = backend.call("studio_upload_begin", Json::object());
  ASSERT_TRUE(begun.ok) << begun.error;
  const std::string id = begun.value.get<std::string>();
  ASSERT_TRUE(backend.call("studio_upload_chunk", {{"id", id}, {"chunk", {1, 2, 3}}}).ok);
  ASSERT_TRUE(fs::exists(folder / id));
  backend.stop();
  EXPECT_FALSE(fs::exists(folder / id));
  // The expired answer, not the write failure, shows that the entry went along with its file.
  EXPECT_EQ(backend.call("studio_upload_chunk", {{"id", id}, {"chunk", {4}}}).error, kExpired);
}

// A start removes the uploads no running process holds, which a killed run left behind; the
// uploads of runs still going, and anything that is not an upload, stay.
TEST_F(UploadStoreTest, StartRemovesOnlyUploadsNoRunHolds) {
  const std::string running = begin();
  test::write_file(folder / "up-4000000-1-1", "left by a killed run");
  test::write_file(folder / "up-4000001-2-2", "left by another");
  test::write_file(folder / "notes.txt", "not an upload");
  fs::create_directories(folder / "up-folder");
  { const Backend starting("http://127.0.0.1:1"); }  // its start's clean-up is done when it is gone
  // The listing is sorted and holds regular files only, which is why the folder with an
  // upload-like name is checked separately.
  EXPECT_EQ(test::files_in(folder), (std::vector<std::string>{"notes.txt", running}));
  EXPECT_TRUE(fs::is_directory(folder / "up-folder"));
  ASSERT_TRUE(chunk(running, bytes(3)).ok);
}

TEST_F(UploadStoreTest, UnusableLockIsReportedAndChangesNothing) {
  const std::string id = begin();
  break_lock(state.uploads);
  EXPECT_EQ(studio_upload_begin(state).error, kLockFailed);
  EXPECT_EQ(chunk(id, bytes(1)).error, kLockFailed);
  // Taking reports the broken lock by exception, while the commands turn it into a sentence;
  // discarding has to return quietly.
  EXPECT_THROW(take_upload(state.uploads, id), UploadStoreUnusable);
  discard_uploads(state.uploads);
  // The entry's file stays, and the failed begin left its empty file beside it.
  EXPECT_EQ(test::files_in(folder).size(), 2u);
  EXPECT_EQ(fs::file_size(folder / id), 0u);
}

TEST_F(UploadStoreTest, RefusesAFolderThatIsNotPrivate) {
#ifdef _WIN32
  GTEST_SKIP() << "Wine makes no Windows link to plant, and Windows has no owner ids or permission bits to set";
#else
  // A link planted in place of the folder is not followed.
  const fs::path elsewhere = env.root / "elsewhere";
  // The link's target is a real folder, so following the link would work and leave a file there.
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(elsewhere, folder);
  EXPECT_EQ(studio_upload_begin(state).error, kCouldNotStart);
  EXPECT_TRUE(test::files_in(elsewhere).empty());
  fs::remove(folder);

  // A folder of another user is not used.
  fs::create_directory(folder);
  // Only root can give a folder away, so an ordinary run skips this part.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(folder.c_str(), 4242, 4242), 0);
    EXPECT_EQ(studio_upload_begin(state).error, kCouldNotStart);
    ASSERT_EQ(chown(folder.c_str(), 0, 0), 0);
  }

  // Our own folder left open to others is closed again.
  fs::permissions(folder, fs::perms::all);
  begin();
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
#endif
}

TEST_F(UploadStoreTest, FallsBackToTheSystemTemporaryFolder) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no runtime folder to fall back from: the user's temporary folder is the only one";
#endif
  // With nullopt the variable is unset, not set to an empty string.
  env.set("XDG_RUNTIME_DIR", std::nullopt);
  env.set("TMPDIR", (env.root / "tmp").string());
  const std::string id = begin();
  EXPECT_TRUE(fs::exists(env.root / "tmp/zolt-quarn-desktop" / id));
}

}  // namespace
}  // namespace quarn

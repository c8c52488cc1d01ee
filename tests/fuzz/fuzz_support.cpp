/*
 * Carries the shared plumbing of the fuzz targets: a property check that aborts, a private home
 * kept for the whole process, and a file on descriptor 0 that reveals stray writes.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "scoped_env.h"

namespace quarn::fuzz {
namespace fs = std::filesystem;

void require(bool holds, std::string_view what) {
  if (holds) return;
  // A string_view need not end in a zero byte, so its length is passed as the precision.
  std::fprintf(stderr, "property failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

fs::path use_private_home() {
  static const test::ScopedEnv env;  // removed again when the run ends normally
  fs::create_directories(env.downloads());
  return env.downloads();
}

void empty_folder(const fs::path& folder) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) fs::remove_all(entry.path(), ignored);
}

WatchedStdin::WatchedStdin() {
  std::string name = (fs::temp_directory_path() / "quarn-fuzz-stdin-XXXXXX").string();
  const int fd = mkstemp(name.data());
  require(fd >= 0 && dup2(fd, 0) == 0, "descriptor 0 could not be replaced");
  // The name can go at once: descriptor 0 keeps the file alive, and its device and inode still
  // identify it for untouched().
  unlink(name.c_str());
  close(fd);
  struct stat info {};
  fstat(0, &info);
  device_ = info.st_dev;
  inode_ = info.st_ino;
}

bool WatchedStdin::untouched() const {
  struct stat info {};
  return fstat(0, &info) == 0 && info.st_dev == device_ && info.st_ino == inode_ && info.st_size == 0;
}

}  // namespace quarn::fuzz

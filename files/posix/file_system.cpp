// The file commands' operating-system layer on Linux: POSIX calls, and the XDG files for the user's
// folders.
#include "files/file_system.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "files/posix/user_dirs.h"
#include "text/utf8_text.h"

namespace quarn {

bool UniqueFd::close_checked() { return ::close(std::exchange(fd_, -1)) == 0; }

void UniqueFd::reset() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

bool write_all(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace quarn

namespace quarn::platform {
namespace fs = std::filesystem;
namespace {

std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

OwnedFile owned(const fs::path& path, int fd) {
  struct stat info {};
  fstat(fd, &info);
  return {path, UniqueFd(fd), info.st_dev, info.st_ino};
}

int create_exclusive(const fs::path& path, mode_t mode) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

}  // namespace

std::optional<fs::path> home_folder() {
  if (auto home = env_text("HOME")) return fs::path(*home);
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || *found->pw_dir == '\0') {
    return std::nullopt;
  }
  return fs::path(found->pw_dir);
}

std::optional<fs::path> user_download_folder() {
  // Read again for every save, so that a folder the user moves while the program runs is followed.
  const auto home = home_folder();
  const auto config = env_text("XDG_CONFIG_HOME");
  if (!config && !home) return std::nullopt;
  std::ifstream file(config ? fs::path(*config) / "user-dirs.dirs" : *home / ".config/user-dirs.dirs");
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return download_dir_in_user_dirs(text.str(), home);
}

fs::path temporary_root() {
  // Read from the environment each time rather than from GLib, which keeps its first answer for the
  // process and falls back to the cache folder, not the temporary one.
  if (auto runtime = env_text("XDG_RUNTIME_DIR")) return fs::path(*runtime);
  return fs::path(env_text("TMPDIR").value_or("/tmp"));
}

bool ensure_private_folder(const fs::path& folder) {
  std::error_code ignored;
  fs::create_directories(folder.parent_path(), ignored);
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  const UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return false;
  struct stat info {};
  bool usable = fstat(fd.get(), &info) == 0 && info.st_uid == geteuid();
  if (usable && (info.st_mode & 077) != 0) usable = fchmod(fd.get(), 0700) == 0;
  return usable;
}

bool name_is_free(const fs::path& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

bool OwnedFile::still_ours() const {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && info.st_dev == device && info.st_ino == inode;
}

void OwnedFile::remove_if_ours() const {
  if (still_ours()) unlink(path.c_str());
}

std::optional<OwnedFile> create_locked_file(const fs::path& path, bool& taken) {
  const int fd = create_exclusive(path, 0666);
  taken = fd < 0 && errno == EEXIST;
  if (fd < 0) return std::nullopt;
  // Held until the file is closed: another save then never takes it for a leftover.
  flock(fd, LOCK_EX | LOCK_NB);
  return owned(path, fd);
}

// Another program writing the file without a lock would have touched it within `age`.
bool remove_if_left_over(const fs::path& path, std::chrono::seconds age) {
  const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!fd.valid() || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid()) return false;
  const auto changed = std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec);
  if (std::chrono::system_clock::now() - changed < age) return false;
  if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
  const OwnedFile file{path, UniqueFd(), info.st_dev, info.st_ino};
  file.remove_if_ours();
  return true;
}

bool move_without_replacing(const fs::path& from, const fs::path& to, bool& taken) {
  // Neither call ever replaces a file, and a rename onto a new name spares ext4 the flush of the
  // whole file that it forces on a rename over an existing one.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {  // no such rename here
    if (link(from.c_str(), to.c_str()) == 0) {
      unlink(from.c_str());
      return true;
    }
  }
  taken = errno == EEXIST;
  return false;
}

bool create_private_file(const fs::path& path) { return UniqueFd(create_exclusive(path, 0600)).valid(); }

bool append_to_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  // No O_CREAT: a file deleted behind the caller's back is not silently started afresh.
  UniqueFd append(open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
  return append.valid() && write_all(append.get(), bytes.data(), bytes.size()) && append.close_checked();
}

std::optional<std::string> read_file_start(const fs::path& path, std::uint64_t limit) {
  const UniqueFd file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!file.valid() || fstat(file.get(), &info) != 0) return std::nullopt;
  std::string bytes;
  bytes.resize(std::min<std::uint64_t>(static_cast<std::uint64_t>(info.st_size), limit));
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

void remove_file(const fs::path& path) { unlink(path.c_str()); }

std::string path_text(const fs::path& path) { return valid_utf8(path.native()); }

std::uint64_t process_id() { return static_cast<std::uint64_t>(getpid()); }

std::uint64_t wall_clock_ns() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec < 0) return 0;
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace quarn::platform

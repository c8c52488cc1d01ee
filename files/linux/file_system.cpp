// The file commands' operating-system layer on Linux: POSIX calls, and the XDG files for the user's
// folders.
#include "files/file_system.h"

#include <dirent.h>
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

#include "files/linux/user_dirs.h"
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

int dir_fd(const OpenFolder& folder) { return static_cast<int>(folder.native()); }

OwnedFile owned(const std::shared_ptr<const OpenFolder>& folder, const fs::path& name, int fd) {
  struct stat info {};
  fstat(fd, &info);
  return {folder, name, UniqueFd(fd), info.st_dev, info.st_ino};
}

// Whether `name` in `folder` is (not a link to) the file with that device and inode.
bool names_file(const OpenFolder& folder, const fs::path& name, std::uint64_t device, std::uint64_t inode) {
  struct stat info {};
  return fstatat(dir_fd(folder), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_dev == device &&
         info.st_ino == inode;
}

// Takes the lock, waiting for a moment's holder (a search for leftovers). False when the file
// system keeps no such locks: nobody can then lock the file, so nobody takes it for a leftover.
bool lock(int fd, int operation) {
  int result = 0;
  while ((result = flock(fd, operation)) != 0 && errno == EINTR) {
  }
  return result == 0;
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

OpenFolder::~OpenFolder() { ::close(static_cast<int>(native_)); }

std::shared_ptr<const OpenFolder> open_folder(const fs::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::shared_ptr<const OpenFolder>(new OpenFolder(path, fd));
}

fs::path current_path(const OpenFolder& folder) {
  struct stat opened {};
  struct stat named {};
  if (fstat(dir_fd(folder), &opened) != 0) return folder.path();
  if (stat(folder.path().c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
    return folder.path();
  }
  std::error_code unknown;
  const fs::path now = fs::read_symlink("/proc/self/fd/" + std::to_string(dir_fd(folder)), unknown);
  return unknown || now.is_relative() ? folder.path() : now;
}

std::vector<fs::path> names_in(const OpenFolder& folder) {
  std::vector<fs::path> names;
  const int fd = openat(dir_fd(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = fd < 0 ? nullptr : fdopendir(fd);
  if (listing == nullptr) {
    if (fd >= 0) ::close(fd);
    return names;
  }
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(listing);
  return names;
}

bool name_is_free(const OpenFolder& folder, const fs::path& name) {
  struct stat info {};
  return fstatat(dir_fd(folder), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

bool OwnedFile::still_ours() const { return names_file(*folder, name, device, inode); }

void OwnedFile::remove_if_ours() const {
  if (still_ours()) unlinkat(dir_fd(*folder), name.c_str(), 0);
}

std::optional<OwnedFile> create_locked_file(const std::shared_ptr<const OpenFolder>& folder, const fs::path& name,
                                            bool& taken) {
  for (;;) {
    const int fd = openat(dir_fd(*folder), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    taken = fd < 0 && errno == EEXIST;
    if (fd < 0) return std::nullopt;
    OwnedFile file = owned(folder, name, fd);
    // Locked only after it was created, so a search for leftovers may have locked and removed it
    // in between: then the name no longer holds this file, and the save starts over.
    if (!lock(fd, LOCK_EX) || file.still_ours()) return file;
  }
}

// A save holds its file locked for as long as it uses it, so a file nobody holds locked is one
// whose save has ended without removing it.
bool remove_if_left_over(const OpenFolder& folder, const fs::path& name) {
  const UniqueFd fd(openat(dir_fd(folder), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!fd.valid() || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid()) return false;
  if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
  // Removed while still locked: a save that created the name meanwhile finds it gone once it has
  // the lock, and starts over.
  return names_file(folder, name, info.st_dev, info.st_ino) && unlinkat(dir_fd(folder), name.c_str(), 0) == 0;
}

bool move_without_replacing(OwnedFile& file, const fs::path& to, bool& taken) {
  const int dir = dir_fd(*file.folder);
  // Neither call ever replaces a file, and a rename onto a new name spares ext4 the flush of the
  // whole file that it forces on a rename over an existing one.
  bool moved = renameat2(dir, file.name.c_str(), dir, to.c_str(), RENAME_NOREPLACE) == 0;
  if (!moved && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {  // no such rename here
    moved = linkat(dir, file.name.c_str(), dir, to.c_str(), 0) == 0;
    if (moved) unlinkat(dir, file.name.c_str(), 0);
  }
  taken = !moved && errno == EEXIST;
  if (moved) file.name = to;
  return moved;
}

std::optional<UniqueFd> create_private_file(const fs::path& path) {
  for (;;) {
    UniqueFd fd(create_exclusive(path, 0600));
    if (!fd.valid()) return std::nullopt;
    struct stat opened {};
    struct stat named {};
    // Locked only after it was created, so a start removing ended runs' files may have locked and
    // removed it in between: then the name no longer holds this file, and it is made again.
    if (!lock(fd.get(), LOCK_EX)) return fd;
    if (fstat(fd.get(), &opened) == 0 && lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino) {
      return fd;
    }
  }
}

void remove_if_unheld(const fs::path& path, std::string_view /*owner*/) {
  const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat opened {};
  struct stat named {};
  if (!fd.valid() || fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return;
  if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
  // Removed while locked: a run that made the name meanwhile finds it gone once it has the lock.
  if (lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
    unlink(path.c_str());
  }
}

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

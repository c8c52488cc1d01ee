/*
 * Finds the user's folders on a POSIX system, prepares a private folder, and reads the process id
 * and clock. The download folder takes three steps: the home folder, the text of user-dirs.dirs in
 * the configuration folder, then a parse that tests it line by line. Environment variables come
 * before the defaults, and one set to an empty string counts as unset.
 */
#include "files/platform_paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace quarn::platform {
namespace fs = std::filesystem;
namespace {

std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::optional<std::string_view> after_prefix(std::string_view text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return std::nullopt;
  return text.substr(prefix.size());
}

std::string_view skip_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The value of one XDG_DOWNLOAD_DIR line, or nullopt when the line is not a usable one.
std::optional<fs::path> download_dir_of_line(std::string_view line, const fs::path& home) {
  // Comment lines and other keys drop out here; blanks are accepted before the key and around the
  // "=".
  auto rest = after_prefix(skip_blanks(line), "XDG_DOWNLOAD_DIR");
  if (!rest) return std::nullopt;
  rest = after_prefix(skip_blanks(*rest), "=");
  if (!rest) return std::nullopt;
  rest = after_prefix(skip_blanks(*rest), "\"");
  if (!rest) return std::nullopt;
  const auto closing = rest->rfind('"');
  if (closing == std::string_view::npos) return std::nullopt;
  std::string_view value = rest->substr(0, closing);

  const auto relative = after_prefix(value, "$HOME");
  // "$HOMES/x" merely begins with the same letters and is not a path under the home folder.
  if (relative && !relative->empty() && relative->front() != '/') return std::nullopt;
  if (!relative && (value.empty() || value.front() != '/')) return std::nullopt;
  // With home /home/u, "$HOME/Videos/" leaves "/Videos/", then "/Videos", then "Videos", giving
  // /home/u/Videos. The leading slash must go, because joining an absolute path would discard
  // home.
  std::string_view tail = relative ? *relative : value;
  if (!tail.empty() && tail.back() == '/') tail.remove_suffix(1);
  if (!relative) return fs::path(std::string(tail));
  while (!tail.empty() && tail.front() == '/') tail.remove_prefix(1);
  return tail.empty() ? home : home / std::string(tail);
}

}  // namespace

std::optional<fs::path> home_folder() {
  if (auto home = env_text("HOME")) return fs::path(*home);
  // The strings of `entry` point into this buffer, so it must live until pw_dir is copied into the
  // path. A user without an entry shows as a zero result with `found` still null.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || *found->pw_dir == '\0') {
    return std::nullopt;
  }
  return fs::path(found->pw_dir);
}

std::optional<fs::path> parse_download_dir(std::string_view user_dirs, const fs::path& home) {
  std::optional<fs::path> found;
  while (!user_dirs.empty()) {
    const auto end = user_dirs.find('\n');
    const auto line = user_dirs.substr(0, end);
    user_dirs.remove_prefix(end == std::string_view::npos ? user_dirs.size() : end + 1);
    if (auto dir = download_dir_of_line(line, home)) found = std::move(dir);
  }
  // A value of "/" loses its only slash and arrives as an empty path, which counts as not
  // configured even if an earlier line was valid.
  if (found && found->empty()) return std::nullopt;
  return found;
}

std::optional<fs::path> user_download_folder() {
  const auto home = home_folder();
  if (!home) return std::nullopt;
  const fs::path config = env_text("XDG_CONFIG_HOME").value_or((*home / ".config").string());
  std::ifstream file(config / "user-dirs.dirs", std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return parse_download_dir(text.str(), *home);
}

fs::path temporary_root() {
  if (auto runtime = env_text("XDG_RUNTIME_DIR")) return fs::path(*runtime);
  return fs::path(env_text("TMPDIR").value_or("/tmp"));
}

bool ensure_private_folder(const fs::path& folder) {
  std::error_code ignored;
  fs::create_directories(folder.parent_path(), ignored);
  // An existing name is let through, because the checks below decide whether it is usable.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // The open fails on a link or a non-folder, and the later checks use the descriptor, so owner
  // and mode belong to the same folder.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool usable = fstat(fd, &info) == 0 && info.st_uid == geteuid();
  // The mask covers group and others: mode 0755 leaves 055, so the folder is narrowed to 0700.
  if (usable && (info.st_mode & 077) != 0) usable = fchmod(fd, 0700) == 0;
  close(fd);
  return usable;
}

std::uint64_t process_id() { return static_cast<std::uint64_t>(getpid()); }

std::uint64_t wall_clock_ns() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Tested before the cast, which would turn a negative time into a huge number.
  if (now.tv_sec < 0) return 0;
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace quarn::platform

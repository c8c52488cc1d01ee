// Reads user-dirs.dirs the way GLib does, line by line with the same leniency, so a folder the
// desktop shows as Downloads is the one saves go to. GLib itself is not asked: it keeps the home
// and configuration folders it first saw for the whole process, and an earlier answer when the
// file later names no folder at all.
#include "files/linux/user_dirs.h"

#include <string>

namespace quarn::platform {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kKey = "XDG_DOWNLOAD_DIR";
constexpr std::string_view kHome = "$HOME";

void skip_blanks(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

bool consume(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// One line's folder: "" when it names the root or the home folder itself, nullopt when the line
// is no usable assignment. `relative` says whether it lies below the home folder.
std::optional<std::string> assigned_folder(std::string_view line, bool& relative) {
  skip_blanks(line);
  if (!consume(line, kKey)) return std::nullopt;
  skip_blanks(line);
  if (!consume(line, "=")) return std::nullopt;
  skip_blanks(line);
  if (!consume(line, "\"")) return std::nullopt;
  relative = consume(line, kHome);
  if (!relative && !line.starts_with('/')) return std::nullopt;
  // Whatever follows the last quote (a comment, say) is ignored.
  const auto end = line.rfind('"');
  if (end == std::string_view::npos) return std::nullopt;
  std::string folder(line.substr(0, end));
  if (folder.ends_with('/')) folder.pop_back();
  return folder;
}

}  // namespace

std::optional<fs::path> download_dir_in_user_dirs(std::string_view text, const std::optional<fs::path>& home) {
  // GLib reads the file as text that ends at its first NUL. Read past it, a folder could hold a NUL,
  // and the system, which stops there, would write into the folder named before it.
  text = text.substr(0, text.find('\0'));
  std::optional<fs::path> found;
  while (!text.empty()) {
    const auto newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);

    bool relative = false;
    const auto folder = assigned_folder(line, relative);
    if (!folder) continue;
    if (!relative) {
      found = folder->empty() ? std::nullopt : std::optional<fs::path>(*folder);
    } else if (home) {
      // "$HOMEX/dir" is taken as X/dir below the home folder, as GLib takes it.
      const auto below = folder->find_first_not_of('/');
      found = below == std::string::npos ? *home : *home / folder->substr(below);
    }
  }
  return found;
}

}  // namespace quarn::platform

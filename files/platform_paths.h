#pragma once
// The operating-system facts the file commands need: user folders, the temporary folder, the
// process id and the wall clock. A port to another system replaces this module only.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace quarn::platform {

// $HOME, else the home folder of the user's password entry.
std::optional<std::filesystem::path> home_folder();

// The user's download folder as the desktop names it (XDG_DOWNLOAD_DIR in user-dirs.dirs);
// nullopt when it is not configured.
std::optional<std::filesystem::path> user_download_folder();

// XDG_DOWNLOAD_DIR from the text of a user-dirs.dirs file, read the way GLib reads it: the last
// valid line wins, values are "$HOME/..." or absolute, and a trailing slash is dropped.
std::optional<std::filesystem::path> parse_download_dir(std::string_view user_dirs, const std::filesystem::path& home);

// Where per-user temporary files go: $XDG_RUNTIME_DIR, else the system temporary folder.
std::filesystem::path temporary_root();

// Creates `folder` (mode 0700, missing parents included) and confirms that it is a directory, not
// a link, owned by this user and closed to everyone else. /tmp is shared between users, so
// anything less would let another user read the files or plant links in it.
bool ensure_private_folder(const std::filesystem::path& folder);

std::uint64_t process_id();

// Nanoseconds since 1970-01-01 00:00:00 UTC; 0 for a clock set before then.
std::uint64_t wall_clock_ns();

}  // namespace quarn::platform

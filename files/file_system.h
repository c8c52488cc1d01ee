#pragma once
// What the file commands need from the operating system: the user's folders, names claimed and
// files created without ever following a link or replacing anything, a finished file swapped into
// place, the process id and the clock. The rest of files/ is portable; files/posix/ implements
// this for Linux and files/win32/ for Windows.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "files/unique_fd.h"

namespace quarn::platform {

// ---- Folders

// $HOME, else the home folder of the user's account (on Windows the profile folder).
std::optional<std::filesystem::path> home_folder();

// The user's Downloads folder as the desktop names it (user-dirs.dirs on Linux, read afresh on
// every call; the Downloads known folder on Windows); nullopt when it is not configured.
std::optional<std::filesystem::path> user_download_folder();

// Where per-user temporary files go: $XDG_RUNTIME_DIR, else the system temporary folder (on
// Windows the user's own temporary folder).
std::filesystem::path temporary_root();

// Creates `folder` (missing parents included) and confirms that it is a folder, not a link, owned
// by this user and closed to everyone else. The system temporary folder is shared between users,
// so anything less would let another user read the files or plant links in it.
bool ensure_private_folder(const std::filesystem::path& folder);

// ---- Names and files a save claims

// True when nothing at all, not even a link, has the name `path`.
bool name_is_free(const std::filesystem::path& path);

// A file this save created itself. It stays open so that its identity cannot be freed and reused:
// a file swapped in under the same name later is then never mistaken for it.
struct OwnedFile {
  std::filesystem::path path;
  UniqueFd fd;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  bool still_ours() const;
  // Deletes the file, but only while it is still the one this save created.
  void remove_if_ours() const;
};

// Creates `path` for writing, locked against other writers. nullopt when it could not be created;
// `taken` then says whether something already had the name.
std::optional<OwnedFile> create_locked_file(const std::filesystem::path& path, bool& taken);

// Deletes `path` when it is a regular file of this user's that no save holds locked and that has not
// changed for `age`: a leftover of a save that could not clean up (a killed process).
bool remove_if_left_over(const std::filesystem::path& path, std::chrono::seconds age);

// Gives the file `from` the name `to` unless something has that name; never replaces anything.
// False when it did not move; `taken` then says whether the name was the reason.
bool move_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to, bool& taken);

// ---- Private files of the reaction uploads

// Creates an empty file only this user may read, at a name nothing has yet.
bool create_private_file(const std::filesystem::path& path);
// Appends all of `bytes` to the existing file `path`, and closes it checking for delayed errors.
bool append_to_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
// The file's first bytes, at most `limit` of them; nullopt when it cannot be read.
std::optional<std::string> read_file_start(const std::filesystem::path& path, std::uint64_t limit);
void remove_file(const std::filesystem::path& path);

// ---- Paths as text

// The path as UTF-8 text, for the page and the service; what cannot be text becomes U+FFFD.
std::string path_text(const std::filesystem::path& path);

// A path from UTF-8 text. (A path made from a plain std::string reads it in the ANSI code page on
// Windows.)
inline std::filesystem::path text_path(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// ---- The process

std::uint64_t process_id();

// Nanoseconds since 1970-01-01 00:00:00 UTC; 0 for a clock set before then.
std::uint64_t wall_clock_ns();

}  // namespace quarn::platform

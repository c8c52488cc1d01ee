#pragma once
// What the file commands need from the operating system: the user's folders, names claimed and
// files created without ever following a link or replacing anything, a finished file swapped into
// place, the process id and the clock. The rest of files/ is portable; files/linux/ implements
// this for Linux and files/win32/ for Windows.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// ---- The folder a save works in

// A folder held open. Every name a save claims, writes, moves or removes is resolved inside the
// folder that was opened, never through its path again: a folder moved away while a save runs, with
// something else put under its old path, keeps the save's files, and the finished file lands in it.
class OpenFolder {
 public:
  ~OpenFolder();
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  // The path the folder was opened by.
  const std::filesystem::path& path() const { return path_; }
  // The descriptor (Linux) or handle (Windows) of the folder.
  std::intptr_t native() const { return native_; }

 private:
  friend std::shared_ptr<const OpenFolder> open_folder(const std::filesystem::path& path);
  OpenFolder(std::filesystem::path path, std::intptr_t native) : path_(std::move(path)), native_(native) {}

  std::filesystem::path path_;
  std::intptr_t native_;
};

// Opens an existing folder (links on the way to it are followed, as the user set them up); nullptr
// when there is no folder at `path`.
std::shared_ptr<const OpenFolder> open_folder(const std::filesystem::path& path);

// Where the folder is now: its opening path while that still names it, else the path the system
// knows for the open folder (it was moved), else the opening path.
std::filesystem::path current_path(const OpenFolder& folder);

// The names of the entries in the folder.
std::vector<std::filesystem::path> names_in(const OpenFolder& folder);

// ---- Names and files a save claims

// True when nothing at all, not even a link, has the name `name` in `folder`.
bool name_is_free(const OpenFolder& folder, const std::filesystem::path& name);

// A file this save created itself. It stays open, and locked against anyone taking it for a
// leftover, until the save is done with it; its identity then cannot be freed and reused either,
// so a file swapped in under the same name later is never mistaken for it.
struct OwnedFile {
  std::shared_ptr<const OpenFolder> folder;
  std::filesystem::path name;
  UniqueFd fd;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  // The file's path as of the folder's opening path.
  std::filesystem::path path() const { return folder->path() / name; }
  bool still_ours() const;
  // Deletes the file, but only while it is still the one this save created.
  void remove_if_ours() const;
};

// Creates `name` in `folder` for writing, locked against other writers and against being taken
// for a leftover. nullopt when it could not be created; `taken` then says whether something already
// had the name.
std::optional<OwnedFile> create_locked_file(const std::shared_ptr<const OpenFolder>& folder,
                                            const std::filesystem::path& name, bool& taken);

// Deletes `name` in `folder` when it is a regular file of this user's that nobody holds: a
// temporary file a save left behind when it could not clean up (a killed process). The caller
// decides by the name that the file is a save's at all.
bool remove_if_left_over(const OpenFolder& folder, const std::filesystem::path& name);

// Gives the file the name `to` in its folder unless something has that name; never replaces
// anything. The file may still be open. False when it did not move; `taken` then says whether the
// name was the reason.
bool move_without_replacing(OwnedFile& file, const std::filesystem::path& to, bool& taken);

// ---- Private files of the reaction uploads

// Creates an empty file only this user may read, at a name nothing has yet, and holds it for this
// run: remove_if_unheld in another process then leaves it alone. On Linux the hold is the returned
// descriptor, which stays open and locked; on Windows it is the run itself, and the descriptor is
// empty. nullopt when the file could not be created.
std::optional<UniqueFd> create_private_file(const std::filesystem::path& path);
// Deletes `path` when it is a regular file that nobody holds: the file of a run (with process id
// `owner`) that ended without deleting it.
void remove_if_unheld(const std::filesystem::path& path, std::string_view owner);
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

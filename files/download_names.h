#pragma once
// Where a download is saved: the Downloads folder, the cleaned name, a free name claimed in it.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "files/unique_fd.h"

namespace quarn {

inline constexpr const char* kDefaultDownloadName = "video.mp4";

// The user's Downloads folder, else the home folder joined with "Downloads"; nullopt when
// neither is known.
std::optional<std::filesystem::path> downloads_folder();

// The suggested name reduced to one harmless component: last path component (both separators),
// letters, digits, "-", "." and "_" kept, every other character one "-", ends trimmed, at most
// its last 120 characters. Never empty and never contains a separator.
std::string safe_file_name(std::string_view filename);

// Stem and extension: the extension follows the last "." unless that "." starts the name.
struct NameParts {
  std::string stem;
  std::optional<std::string> extension;
};
NameParts split_extension(std::string_view name);

// A file this save created itself. It stays open so that its inode cannot be freed and reused:
// a file swapped in under the same name later is then never mistaken for it.
struct OwnedFile {
  std::filesystem::path path;
  UniqueFd fd;
  dev_t device = 0;
  ino_t inode = 0;

  bool still_ours() const;
  // Deletes the file, but only while it is still the one this save created.
  void remove_if_ours() const;
};

// Claims the first free name of: name, stem-2.ext … stem-999.ext, stem-<pid>.ext, by creating it
// empty and exclusively, so that saves running at once never pick the same name and nothing
// present is ever overwritten. nullopt when no name could be created.
std::optional<OwnedFile> unique_download_path(const std::filesystem::path& folder, std::string_view name);

// Creates, open for writing, the file a download goes to before it takes its final name: the final
// name with the extension "part" (stem.part, then stem.1.part, … when taken).
std::optional<OwnedFile> create_temporary_for(const std::filesystem::path& final_path);

// Gives the finished temporary file the reserved final name. Only our own reservation is
// replaced; a file that took its place meanwhile is left alone and the move fails.
bool move_into_reservation(const OwnedFile& temporary, const OwnedFile& reservation);

}  // namespace quarn

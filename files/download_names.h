#pragma once
// Where a download is saved: the Downloads folder, the cleaned name, a free name claimed in it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_system.h"

namespace quarn {

// What a kind of file falls back on: the whole name when the suggested one yields nothing usable,
// and the extension while numbering a name that has none.
struct NameDefaults {
  std::string_view name;
  std::string_view extension;
};
// The downloads are videos.
inline constexpr NameDefaults kVideoNames{"video.mp4", "mp4"};
// What the page saves as text is an exported table.
inline constexpr NameDefaults kTextNames{"export.txt", "txt"};

// The user's Downloads folder, else the home folder joined with "Downloads"; nullopt when
// neither is known.
std::optional<std::filesystem::path> downloads_folder();

// The suggested name reduced to one harmless component: last path component (both separators),
// letters, digits, "-", "." and "_" kept, every other character one "-", ends trimmed, at most
// its last 120 characters, and "_" in front of a name Windows reads as a device (CON, AUX.mp4);
// `fallback` when nothing usable is left. Never empty and never contains a separator.
std::string safe_file_name(std::string_view filename, std::string_view fallback = kVideoNames.name);

// Stem and extension: the extension follows the last "." unless that "." starts the name.
struct NameParts {
  std::string stem;
  std::optional<std::string> extension;
};
NameParts split_extension(std::string_view name);

using platform::OpenFolder;
using platform::OwnedFile;

// The names a download may take, in order: name, stem-2.ext … stem-999.ext, stem-<pid>.ext, where
// ext is `default_extension` for a name without one. `attempt` counts from 0; nullopt past the last.
std::optional<std::filesystem::path> download_name_candidate(
    std::string_view name, int attempt, std::string_view default_extension = kVideoNames.extension);

// The first candidate name that nothing in `folder` holds now (a link counts as taken); nullopt
// when none.
std::optional<std::filesystem::path> free_download_name(const OpenFolder& folder, std::string_view name,
                                                        std::string_view default_extension = kVideoNames.extension);

// Whether `name` has the form of a save's temporary file: "<stem>~quarn.part" or
// "<stem>~quarn-<n>.part". A cleaned name never holds "~", so no finished download ever has it.
bool is_temporary_name(std::string_view name);

// Creates in `folder`, open for writing and locked, the file a download goes to before it takes
// its final name: the stem of `final_name` with "~quarn.part" (then "~quarn-1.part", … when
// taken). A file of that form that nobody holds is a leftover of a save that could not clean up (a
// killed process): it is replaced. Any other file, whatever it is called, is never touched.
std::optional<OwnedFile> create_temporary_for(const std::shared_ptr<const OpenFolder>& folder,
                                              const std::filesystem::path& final_name);

// Removes every leftover temporary file in `folder` (see create_temporary_for).
void remove_left_over_temporaries(const OpenFolder& folder);

// Gives the finished temporary file (which may still be open) the first candidate name that is
// free at that moment, never replacing anything; the name taken, or nullopt when no name could be
// taken.
std::optional<std::filesystem::path> move_to_free_name(OwnedFile& temporary, std::string_view name,
                                                       std::string_view default_extension = kVideoNames.extension);

}  // namespace quarn

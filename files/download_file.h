#pragma once
// Saving bytes into the Downloads folder: a cleaned name, a temporary file beside it, and at the end
// a move to a name that is free at that moment. A save that does not finish removes what it wrote.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "files/download_names.h"
#include "service/command_result.h"

namespace quarn {

inline constexpr const char* kNoDownloadsFolder = "Could not find the Downloads folder.";
inline constexpr const char* kDownloadsFolderFailed = "Could not open the Downloads folder.";
inline constexpr const char* kDownloadWriteFailed = "Could not write the download.";
inline constexpr const char* kDownloadFinishFailed = "Could not finish saving the download.";

class DownloadFile {
 public:
  // Finds (and creates) the Downloads folder and opens the temporary file for the cleaned
  // `suggested_name`, falling back on the `defaults` of its kind; otherwise one of the sentences above.
  static std::variant<DownloadFile, std::string> open(std::string_view suggested_name,
                                                      NameDefaults defaults = kVideoNames);

  DownloadFile(DownloadFile&& other) noexcept;
  DownloadFile& operator=(DownloadFile&&) = delete;
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;
  ~DownloadFile();  // removes the temporary file unless finish() moved it into place

  // Appends to the temporary file (in batches); false when writing failed.
  bool write(std::string_view bytes);

  // Writes what is pending, moves the file to the first free name in the folder it was opened in
  // and closes it: the saved path (where that folder is now), or the sentence to fail with
  // (everything written is then removed).
  std::variant<std::filesystem::path, std::string> finish();

  // Removes the temporary file now.
  void discard();

 private:
  DownloadFile(std::string name, std::string_view default_extension, OwnedFile temporary);
  bool flush();

  std::string name_;
  std::string_view default_extension_;
  std::optional<OwnedFile> temporary_;
  std::string pending_;
};

// Removes from the Downloads folder the temporary files of saves that ended without removing them
// (a killed process), and nothing else.
void remove_left_over_downloads();

// Saves `bytes` whole into the Downloads folder under a free name made from `suggested_name` (with
// the `defaults` of its kind); succeeds with {"path": saved path}.
CommandResult save_into_downloads(std::string_view suggested_name, std::string_view bytes, NameDefaults defaults);

}  // namespace quarn

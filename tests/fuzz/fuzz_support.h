#pragma once
// What the fuzz targets share: a failed property stops the run with its description (libFuzzer then
// saves the input), a private home for everything the backend writes, and a watch on descriptor 0.
#include <filesystem>
#include <string_view>

namespace quarn::fuzz {

// Prints "property failed: <what>" and aborts when `holds` is false.
void require(bool holds, std::string_view what);

// HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR in a fresh temporary folder for the rest of the run.
// Returns the Downloads folder the backend saves into (created).
std::filesystem::path use_private_home();

// Deletes everything inside `folder`, keeping the folder.
void empty_folder(const std::filesystem::path& folder);

// Puts an empty temporary file on descriptor 0, so that a write through a descriptor that was
// never set up (0) lands somewhere it can be seen; untouched() tells whether it is still that
// file, open and empty.
class WatchedStdin {
 public:
  WatchedStdin();
  bool untouched() const;

 private:
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace quarn::fuzz

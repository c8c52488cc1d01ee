#pragma once
// The files this session saved (downloads, merges and exported tables), the one operation that may
// open them, and whether each is still where it was saved.
#include <functional>
#include <set>
#include <string>

#include "shell/command_router.h"

namespace quarn::shell {

// Opens a local file with the desktop's default application for its type.
using FileOpener = std::function<void(const std::string& path, ReplySink sink)>;

class SavedFiles {
 public:
  explicit SavedFiles(FileOpener open_file) : open_file_(std::move(open_file)) {}

  // Notes the path of a successful `save_download` or `save_text_file` answer.
  void remember(const CommandResult& saved);

  // {path}: opens a video this session saved with the desktop's default player. Any other path is
  // refused, so the page can never start a program or open an arbitrary local file.
  void open(const Json& args, ReplySink sink) const;

  // {path}: true while a file this session saved is still there, false once it has been moved or
  // deleted. Any other path is refused: the page learns nothing about files it did not save.
  void exists(const Json& args, const ReplySink& sink) const;

  bool was_saved(const std::string& path) const { return saved_.count(path) != 0; }

 private:
  FileOpener open_file_;
  std::set<std::string> saved_;
};

}  // namespace quarn::shell

#pragma once
// Hands addresses and saved files to the desktop: the system's default handler opens a link, the
// file manager shows a file. Nothing here goes through a shell. The engine has already decided
// what may be opened.
#include <string>

#include "shell/command_router.h"

namespace quarn::shell {

class Desktop {
 public:
  // Opens `uri` with its default handler.
  void open_uri(const std::string& uri, ReplySink sink);
  // Shows an existing file or folder (an absolute path) in the file manager.
  void reveal(const std::string& path, ReplySink sink);
  // Opens a local file with the desktop's default application for its type.
  void open_file(const std::string& path, ReplySink sink);
};

}  // namespace quarn::shell

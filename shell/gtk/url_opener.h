#pragma once
// Hands addresses and saved files to the desktop: the system's default handler opens a link, the
// file manager shows a file. Nothing here goes through a shell.
#include <string>

#include "shell/command_router.h"

namespace quarn::shell {

class UrlOpener {
 public:
  // {url, with?}: http, https, mailto and tel only; `with` is the desktop-file id of an application.
  void open(const Json& args, ReplySink sink);
  // {path}: an absolute path to an existing file or folder.
  void reveal(const Json& args, ReplySink sink);
  // Opens a local file with the desktop's default application for its type. The caller decides
  // which files may be opened (SavedFiles).
  void open_file(const std::string& path, ReplySink sink);

  // For addresses that come from the web view itself (a new-window request): opened when allowed,
  // ignored otherwise.
  void open_quietly(const char* uri);
};

}  // namespace quarn::shell

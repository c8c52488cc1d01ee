#include "shell/saved_files.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "text/ascii_text.h"

namespace quarn::shell {

namespace {

constexpr const char* kNotSaved = "ZOLT Quarn only opens videos it saved since it started.";
constexpr const char* kNotSavedHere = "ZOLT Quarn only answers for files it saved since it started.";

// The extensions that name a video file (the desktop's type database maps each of them to a
// video/* type). Matched without case, as that database matches them.
constexpr std::string_view kVideoExtensions[] = {".3gp", ".avi",  ".flv", ".m4v", ".mkv",  ".mov",
                                                 ".mp4", ".mpeg", ".mpg", ".ogv", ".webm", ".wmv"};

// Paths travel as UTF-8; read as char8_t, they mean the same file on every system (a plain char
// string would be taken in the Windows code page there).
std::filesystem::path path_from_utf8(const std::string& path) { return {std::u8string(path.begin(), path.end())}; }

// Judged by the name the saver kept: the default handler of anything but a video could be a program.
bool named_as_video(const std::filesystem::path& path) {
  const std::u8string extension_text = path.extension().u8string();
  const std::string extension = ascii_lowered(std::string(extension_text.begin(), extension_text.end()));
  for (const std::string_view video : kVideoExtensions) {
    if (extension == video) return true;
  }
  return false;
}

}  // namespace

void SavedFiles::remember(const CommandResult& saved) {
  if (!saved.ok || !saved.value.is_object()) return;
  const auto path = saved.value.find("path");
  if (path != saved.value.end() && path->is_string()) saved_.insert(path->get<std::string>());
}

void SavedFiles::exists(const Json& args, const ReplySink& sink) const {
  const std::string path = args.value("path", std::string());
  if (!was_saved(path)) {
    sink(CommandResult::failure(kNotSavedHere));
    return;
  }
  // A file replaced by a folder of the same name is gone as far as the user is concerned.
  std::error_code unreadable;
  sink(CommandResult::success(std::filesystem::is_regular_file(path_from_utf8(path), unreadable)));
}

void SavedFiles::open(const Json& args, ReplySink sink) const {
  if (!args.is_object() || !args.contains("path") || !args["path"].is_string()) {
    sink(CommandResult::failure("open_saved_file needs `path` as text."));
    return;
  }
  const std::string path = args["path"].get<std::string>();
  if (!was_saved(path) || !named_as_video(path_from_utf8(path))) {
    sink(CommandResult::failure(kNotSaved));
    return;
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(path_from_utf8(path), error)) {
    sink(CommandResult::failure("That file is not there any more."));
    return;
  }
  open_file_(path, std::move(sink));
}

}  // namespace quarn::shell

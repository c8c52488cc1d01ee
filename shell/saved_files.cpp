#include "shell/saved_files.h"

#include <gio/gio.h>

#include <utility>

namespace quarn::shell {

namespace {

constexpr const char* kNotSaved = "ZOLT Quarn only opens videos it saved since it started.";

// Judged by the name the saver kept: the default handler of anything but a video could be a program.
bool named_as_video(const std::string& path) {
  gboolean uncertain = FALSE;
  char* type = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain);
  char* mime = g_content_type_get_mime_type(type);
  const bool video = mime && g_str_has_prefix(mime, "video/");
  g_free(mime);
  g_free(type);
  return video;
}

}  // namespace

void SavedFiles::remember(const CommandResult& saved) {
  if (!saved.ok || !saved.value.is_object()) return;
  const auto path = saved.value.find("path");
  if (path != saved.value.end() && path->is_string()) saved_.insert(path->get<std::string>());
}

void SavedFiles::open(const Json& args, ReplySink sink) const {
  if (!args.is_object() || !args.contains("path") || !args["path"].is_string()) {
    sink(CommandResult::failure("open_saved_file needs `path` as text."));
    return;
  }
  const std::string path = args["path"].get<std::string>();
  if (!was_saved(path) || !named_as_video(path)) {
    sink(CommandResult::failure(kNotSaved));
    return;
  }
  if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) {
    sink(CommandResult::failure("That file is not there any more."));
    return;
  }
  open_file_(path, std::move(sink));
}

}  // namespace quarn::shell

// The input is a user-dirs.dirs file. The Downloads folder read from it is the one GLib reads from
// the same file (GLib is what the desktop's file manager and dialogs name the folder by), an
// absolute path with no NUL in it (the system would stop at the NUL and write elsewhere), and when
// it lies below the home folder, it lies below whichever home folder is given.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "files/linux/user_dirs.h"
#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;
using quarn::fuzz::require;

// A folder no input names: GLib keeps its earlier answer when a file names none, so each input is
// preceded by a file naming this one, and finding it again means "not configured".
constexpr std::string_view kUnset = "/quarn-fuzz-\x01unset";

struct Fixture {
  fs::path home;
  fs::path file;

  Fixture() {
    quarn::fuzz::use_private_home();  // HOME and XDG_CONFIG_HOME before GLib first reads them
    home = g_get_home_dir();
    file = fs::path(g_get_user_config_dir()) / "user-dirs.dirs";
    fs::create_directories(file.parent_path());
  }

  void write(std::string_view text) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

  std::optional<std::string> glib_download_dir(std::string_view text) const {
    write("XDG_DOWNLOAD_DIR=\"" + std::string(kUnset) + "\"\n");
    g_reload_user_special_dirs_cache();
    write(text);
    g_reload_user_special_dirs_cache();
    const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    // GLib gives "" for a file naming the root itself, which names no folder to save into.
    if (!dir || dir == kUnset || *dir == '\0') return std::nullopt;
    return std::string(dir);
  }
};

Fixture* fixture = nullptr;

// The same folder written the same way: runs of "/" as one, no "/" at the end.
std::string plain(std::string path) {
  std::string out;
  for (const char c : path) {
    if (c == '/' && out.ends_with('/')) continue;
    out += c;
  }
  if (out.size() > 1 && out.ends_with('/')) out.pop_back();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fixture = new Fixture();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto found = quarn::platform::download_dir_in_user_dirs(text, fixture->home);
  if (found) {
    require(found->is_absolute(), "the folder is an absolute path");
    require(found->native().find('\0') == std::string::npos, "the folder holds no NUL");
  }

  if (text.find(kUnset) != std::string_view::npos) return 0;  // GLib's answer could not be told apart
  const auto glib = fixture->glib_download_dir(text);
  require(found.has_value() == glib.has_value(), "GLib finds a folder exactly where the reader finds one");
  if (found) require(plain(found->native()) == plain(*glib), "GLib reads the same folder");

  // Another home moves only what lies below the home folder.
  const fs::path other_home = "/quarn-fuzz-other-home";
  const auto elsewhere = quarn::platform::download_dir_in_user_dirs(text, other_home);
  require(elsewhere.has_value() == found.has_value(), "whether a folder is found does not depend on the home");
  if (found && *found != *elsewhere) {
    const std::string& here = found->native();
    const std::string& there = elsewhere->native();
    require(here.starts_with(fixture->home.native()) && there.starts_with(other_home.native()) &&
                here.substr(fixture->home.native().size()) == there.substr(other_home.native().size()),
            "only a folder below the home folder moves with it");
  }
  return 0;
}

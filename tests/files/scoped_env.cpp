/*
 * Gives a test its own folder tree and environment, plus small helpers to list, read and write
 * files. Variable changes pass through set(), which records the earlier value before overwriting
 * it. The destructor undoes those records and then deletes the tree.
 */
#include "scoped_env.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quarn::test {
namespace fs = std::filesystem;
namespace {

fs::path make_root() {
  std::string pattern = (fs::temp_directory_path() / "quarn-files-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

ScopedEnv::ScopedEnv() : root(make_root()), home(root / "home"), config(root / "config"), runtime(root / "runtime") {
  fs::create_directories(home);
  fs::create_directories(config);
  fs::create_directories(runtime);
  set("HOME", home.string());
  set("XDG_CONFIG_HOME", config.string());
  set("XDG_RUNTIME_DIR", runtime.string());
}

ScopedEnv::~ScopedEnv() {
  // Undone newest first, because a variable may be set twice: the constructor records the real
  // XDG_RUNTIME_DIR, a later set() records the temporary one, and the real value must be written
  // last.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second)
      setenv(it->first.c_str(), it->second->c_str(), 1);
    else
      unsetenv(it->first.c_str());
  }
  std::error_code ignored;
  // The error_code form keeps a failed delete from throwing out of the destructor.
  fs::remove_all(root, ignored);
}

void ScopedEnv::set(const std::string& name, const std::optional<std::string>& value) {
  const char* old = std::getenv(name.c_str());
  saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  if (value)
    setenv(name.c_str(), value->c_str(), 1);
  else
    unsetenv(name.c_str());
}

std::vector<std::string> files_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // A missing folder sets the error, which ends the loop at once and gives an empty list.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file() || it->is_symlink()) names.push_back(fs::relative(it->path(), folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace quarn::test

#include "scoped_env.h"

#include "platform.h"

namespace quarn::test {
namespace fs = std::filesystem;

ScopedEnv::ScopedEnv()
    : root(make_temp_folder("quarn-files")), home(root / "home"), config(root / "config"), runtime(root / "runtime") {
  fs::create_directories(home);
  fs::create_directories(config);
  fs::create_directories(runtime);
  set("HOME", home.string());
  set("XDG_CONFIG_HOME", config.string());
  set("XDG_RUNTIME_DIR", runtime.string());
#ifdef _WIN32
  // Windows finds the user's temporary folder through TMP and TEMP, and keeps the Downloads
  // folder in the registry, where a missing folder counts as none at all.
  set("TMP", runtime.string());
  set("TEMP", runtime.string());
  fs::create_directories(downloads());
  downloads_redirect_.emplace(downloads());
#endif
}

ScopedEnv::~ScopedEnv() {
  downloads_redirect_.reset();
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) set_env(it->first, it->second);
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

void ScopedEnv::set(const std::string& name, const std::optional<std::string>& value) {
  saved_.emplace_back(name, get_env(name));
  set_env(name, value);
}

}  // namespace quarn::test

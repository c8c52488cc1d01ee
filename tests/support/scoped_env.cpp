#include "scoped_env.h"

#include <cstdlib>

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
}

ScopedEnv::~ScopedEnv() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second)
      setenv(it->first.c_str(), it->second->c_str(), 1);
    else
      unsetenv(it->first.c_str());
  }
  std::error_code ignored;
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

}  // namespace quarn::test

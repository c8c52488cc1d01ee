#pragma once
// A private temporary home for one test: HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR (on Windows TMP,
// TEMP and the Downloads known folder) point into a fresh folder, so nothing is written into the
// real Downloads or temporary folders.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform.h"
#include "test_files.h"

namespace quarn::test {

class ScopedEnv {
 public:
  ScopedEnv();
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  const std::filesystem::path root;
  const std::filesystem::path home;
  const std::filesystem::path config;
  const std::filesystem::path runtime;
  std::filesystem::path downloads() const { return home / "Downloads"; }

  // Sets (or with nullopt unsets) a variable until the end of the test.
  void set(const std::string& name, const std::optional<std::string>& value);

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  std::optional<DownloadsRedirect> downloads_redirect_;
};

}  // namespace quarn::test

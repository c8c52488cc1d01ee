#pragma once
// A private temporary home for one test: HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR point into a
// fresh folder, so nothing is written into the real Downloads or runtime folders.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
};

// Every regular file below `folder`, as paths relative to it, sorted.
std::vector<std::string> files_in(const std::filesystem::path& folder);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace quarn::test

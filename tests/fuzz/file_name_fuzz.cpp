// The input is a suggested download name. The cleaned name is one harmless component, and the
// free name found for it in a folder lies directly in that folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/download_names.h"
#include "fuzz_support.h"

namespace {

bool is_kept(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quarn::fuzz::require;
  static const std::filesystem::path folder = quarn::fuzz::use_private_home();
  static const auto opened = quarn::platform::open_folder(folder);

  const std::string name = quarn::safe_file_name(std::string_view(reinterpret_cast<const char*>(data), size));
  require(!name.empty() && name.size() <= 120, "the name has 1 to 120 characters");
  for (const char c : name) require(is_kept(c), "the name keeps only letters, digits, '-', '.' and '_'");
  require(name.front() != '.' && name.back() != '.', "the name neither starts nor ends with a dot");

  require(!quarn::is_temporary_name(name), "a cleaned name never has a temporary file's form");

  require(opened != nullptr, "the folder opens");
  const auto free_name = quarn::free_download_name(*opened, name);
  require(free_name.has_value(), "a free name is found in an empty folder");
  require((folder / *free_name).parent_path() == folder, "the free name lies directly in the folder");
  return 0;
}

/*
 * Reads and writes whole files in binary and lists a folder tree; a file that cannot be opened
 * reads as an empty string.
 */
#include "test_files.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace quarn::test {
namespace fs = std::filesystem;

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

std::vector<std::string> files_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // A missing folder sets the error code instead of throwing, which leaves the list empty.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file() || it->is_symlink()) names.push_back(fs::relative(it->path(), folder).generic_string());
  }
  // Directory iteration has no fixed order, so tests need the sort to compare lists.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quarn::test

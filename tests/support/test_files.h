#pragma once
// Temporary folders and whole-file reads and writes for the C++ tests.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

namespace quarn::test {

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

// Every regular file (or link) below `folder`, as paths relative to it with "/" between folders,
// sorted.
std::vector<std::string> files_in(const std::filesystem::path& folder);

}  // namespace quarn::test

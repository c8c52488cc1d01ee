#pragma once
// Temporary folders and whole-file reads and writes for the C++ tests.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quarn::test {

// A fresh folder only this user may enter, under the system's temporary folder; its name starts
// with `prefix`. The caller removes it.
std::filesystem::path make_temp_folder(std::string_view prefix);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

// Every regular file (or link) below `folder`, as paths relative to it, sorted.
std::vector<std::string> files_in(const std::filesystem::path& folder);

}  // namespace quarn::test

#pragma once
// The open reaction uploads: upload id -> temporary file and byte count.
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>

namespace quarn {

struct ReactionUpload {
  std::filesystem::path file_path;
  std::uint64_t bytes_received = 0;
};

using UploadStore = std::unordered_map<std::string, ReactionUpload>;

// The private folder that holds the uploads' files.
std::filesystem::path upload_folder();

}  // namespace quarn

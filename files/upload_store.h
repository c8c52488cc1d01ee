#pragma once
// The open reaction uploads: upload id -> temporary file and byte count. A recording arrives in
// pieces and collects in a private temporary file per upload until the merge takes it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "files/unique_fd.h"
#include "service/command_result.h"
#include "service/guarded.h"

namespace quarn {

struct ReactionUpload {
  std::filesystem::path file_path;
  std::uint64_t bytes_received = 0;
  UniqueFd hold;  // on Linux, keeps other runs from taking the file for a leftover
};

using UploadStore = std::unordered_map<std::string, ReactionUpload>;
// The store behind its own lock (the upload-store lock).
using SharedUploadStore = Guarded<UploadStore>;

// The private folder that holds the uploads' files.
std::filesystem::path upload_folder();

// Opens a new upload with an empty file: succeeds with its id.
CommandResult begin_upload(SharedUploadStore& store);
// Appends `chunk` to the upload `id`: succeeds with null.
CommandResult append_upload_chunk(SharedUploadStore& store, std::string_view id, std::span<const std::uint8_t> chunk);

// Takes the upload `id` out of the store: its file, or nullopt when the id is not in the store.
// Throws UploadStoreUnusable when the upload-store lock is unusable.
struct UploadStoreUnusable {};
std::optional<std::filesystem::path> take_upload(SharedUploadStore& store, std::string_view id);
// Deletes every open upload's file and empties the store; does nothing when the lock is unusable.
void discard_uploads(SharedUploadStore& store);

// Deletes the upload files that no running process holds: those of runs that ended without
// deleting them (a killed process).
void remove_ended_uploads();

}  // namespace quarn

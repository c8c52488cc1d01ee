#pragma once
// The file commands, called by the dispatcher after it has checked their arguments.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "service/command_result.h"

namespace quarn {

struct ApiState;

inline constexpr std::uint64_t kMaxDownloadBytes = 524'288'000;
inline constexpr std::uint64_t kMaxChunkBytes = 262'144;
inline constexpr std::uint64_t kMaxReactionBytes = 83'886'080;
inline constexpr std::uint64_t kMaxTextFileBytes = 16'777'216;

CommandResult save_download(ApiState& state, std::string_view path, std::string_view filename);
// Writes `text` as it is (UTF-8) into Downloads under the cleaned `file_name` or the next free name.
CommandResult save_text_file(ApiState& state, std::string_view file_name, std::string_view text);
CommandResult studio_upload_begin(ApiState& state);
CommandResult studio_upload_chunk(ApiState& state, std::string_view id, std::span<const std::uint8_t> chunk);
CommandResult studio_merge(ApiState& state, std::string_view job_id, std::string_view layout,
                           std::string_view commentary, std::string_view upload_id, std::string_view webcam_name);

// Store operations. take_upload: nullopt when the id is not in the store; throws
// UploadStoreUnusable when the upload-store lock is unusable.
struct UploadStoreUnusable {};
std::optional<std::filesystem::path> take_upload(ApiState& state, std::string_view id);
// Deletes every open upload's file and empties the store; does nothing when the lock is unusable.
void discard_uploads(ApiState& state);

}  // namespace quarn

#pragma once
// The file commands, called by the dispatcher after it has read their arguments.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "files/file_limits.h"
#include "service/command_result.h"

namespace quarn {

struct ApiState;

// A `save_id` names the save so that cancel_save can end it while it runs.
CommandResult save_download(ApiState& state, std::string_view path, std::string_view filename,
                            const std::optional<std::string>& save_id = std::nullopt);
// Ends the running save named `save_id`, if there is one; answers null whatever the state.
CommandResult cancel_save(ApiState& state, std::string_view save_id);
// Writes `text` as it is (UTF-8) into Downloads under the cleaned `filename` or the next free name.
CommandResult save_text_file(ApiState& state, std::string_view filename, std::string_view text);
CommandResult studio_upload_begin(ApiState& state);
CommandResult studio_upload_chunk(ApiState& state, std::string_view id, std::span<const std::uint8_t> chunk);
CommandResult studio_merge(ApiState& state, std::string_view job_id, std::string_view layout,
                           std::string_view commentary, std::string_view upload_id, std::string_view webcam_name);

}  // namespace quarn

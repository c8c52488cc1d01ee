// studio_merge: sends a finished reaction upload to the service's merge endpoint as one form.
#include "commands/api_state.h"
#include "commands/command_work.h"
#include "files/merge_relay.h"
#include "service/relay_common.h"

namespace quarn {

CommandResult studio_merge(ApiState& state, std::string_view job_id, std::string_view layout,
                           std::string_view commentary, std::string_view upload_id, std::string_view webcam_name) {
  if (!is_mergeable_job_id(job_id)) return CommandResult::failure(kPrepareVideo);

  std::optional<std::filesystem::path> file;
  try {
    file = take_upload(state.uploads, upload_id);
  } catch (const UploadStoreUnusable&) {
    return CommandResult::failure(kSessionLockFailed);
  }
  if (!file) return CommandResult::failure(kRecordFirst);

  // From here on the upload is this call's alone: whatever happens, its file goes.
  auto recording = take_recording(*file);
  if (auto* sentence = std::get_if<RecordingRefused>(&recording)) return CommandResult::failure(sentence->sentence);

  const auto client = session_client(state);
  if (!client) return CommandResult::failure(kSessionLockFailed);
  return send_merge(**client, state.service_origin, {job_id, layout, commentary, webcam_name},
                    std::get<std::string>(recording));
}

}  // namespace quarn

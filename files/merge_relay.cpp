// studio_merge: sends a finished reaction upload to the service's merge endpoint as one form.

#include "files/file_commands.h"
#include "files/file_system.h"
#include "files/merge_form.h"
#include "service/api_state.h"
#include "service/relay_common.h"
#include "text/utf8_text.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxJobIdBytes = 80;
constexpr std::chrono::seconds kMergeDeadline{120};
constexpr const char* kMergePath = "/tfs/api/transform/merge";

constexpr const char* kPrepareVideo = "Prepare a video before merging the reaction.";
constexpr const char* kRecordFirst = "Record a reaction before merging.";
constexpr const char* kReadFailed = "Could not read the reaction.";
constexpr const char* kRecordingTooLarge = "That recording is too large. Record a shorter reaction.";

}  // namespace

CommandResult studio_merge(ApiState& state, std::string_view job_id, std::string_view layout,
                           std::string_view commentary, std::string_view upload_id, std::string_view webcam_name) {
  if (is_blank(job_id) || job_id.size() > kMaxJobIdBytes) return CommandResult::failure(kPrepareVideo);

  std::optional<fs::path> file;
  try {
    file = take_upload(state, upload_id);
  } catch (const UploadStoreUnusable&) {
    return CommandResult::failure(kSessionLockFailed);
  }
  if (!file) return CommandResult::failure(kRecordFirst);

  // From here on the upload is this call's alone: whatever happens, its file goes.
  // A file past the limit is read only up to one byte beyond it, which is enough to refuse it.
  const auto recording = platform::read_file_start(*file, kMaxReactionBytes + 1);
  platform::remove_file(*file);
  if (!recording) return CommandResult::failure(kReadFailed);
  if (recording->empty()) return CommandResult::failure(kRecordFirst);
  if (recording->size() > kMaxReactionBytes) return CommandResult::failure(kRecordingTooLarge);

  const auto client = session_client(state);
  if (!client) return CommandResult::failure(kSessionLockFailed);

  HttpRequest request;
  request.method = "POST";
  request.url = state.service_origin + kMergePath;
  request.headers = service_request_headers(state.service_origin, "application/json");
  request.form_fields = merge_form_fields(job_id, layout, commentary);
  request.form_file = merge_form_file(webcam_name, *recording);
  request.deadline = kMergeDeadline;

  return relay_buffered(**client, request, false);
}

}  // namespace quarn

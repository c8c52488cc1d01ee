// The merge relay's core: the recording read back from its upload file, and the merge form sent.
#include "files/merge_relay.h"

#include "files/file_limits.h"
#include "files/file_system.h"
#include "files/merge_form.h"
#include "service/relay_common.h"
#include "text/utf8_text.h"

namespace quarn {
namespace {

constexpr std::size_t kMaxJobIdBytes = 80;
constexpr std::chrono::seconds kMergeDeadline{120};
constexpr const char* kMergePath = "/tfs/api/transform/merge";

constexpr const char* kReadFailed = "Could not read the reaction.";
constexpr const char* kRecordingTooLarge = "That recording is too large. Record a shorter reaction.";

}  // namespace

bool is_mergeable_job_id(std::string_view job_id) { return !is_blank(job_id) && job_id.size() <= kMaxJobIdBytes; }

std::variant<std::string, RecordingRefused> take_recording(const std::filesystem::path& file) {
  // A file past the limit is read only up to one byte beyond it, which is enough to refuse it.
  auto recording = platform::read_file_start(file, kMaxReactionBytes + 1);
  platform::remove_file(file);
  if (!recording) return RecordingRefused{kReadFailed};
  if (recording->empty()) return RecordingRefused{kRecordFirst};
  if (recording->size() > kMaxReactionBytes) return RecordingRefused{kRecordingTooLarge};
  return std::move(*recording);
}

CommandResult send_merge(HttpClient& client, const std::string& origin, const MergeRequest& merge,
                         std::string_view recording) {
  HttpRequest request;
  request.method = "POST";
  request.url = origin + kMergePath;
  request.headers = service_request_headers(origin, "application/json");
  request.form_fields = merge_form_fields(merge.job_id, merge.layout, merge.commentary);
  request.form_file = merge_form_file(merge.webcam_name, recording);
  request.deadline = kMergeDeadline;
  return relay_buffered(client, request, false);
}

}  // namespace quarn

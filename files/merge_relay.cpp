// studio_merge: sends a finished reaction upload to the service's merge endpoint as one form.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files/file_commands.h"
#include "files/merge_form.h"
#include "files/unique_fd.h"
#include "service/api_state.h"
#include "service/relay_common.h"
#include "service/text/utf8_text.h"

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

// The whole file, read once; nullopt when it cannot be read. A file past the limit is read only
// up to one byte beyond it, which is enough to refuse it.
std::optional<std::string> read_recording(const fs::path& path) {
  UniqueFd file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!file.valid() || fstat(file.get(), &info) != 0) return std::nullopt;
  std::string bytes;
  bytes.resize(std::min<std::uint64_t>(static_cast<std::uint64_t>(info.st_size), kMaxReactionBytes + 1));
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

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
  const auto recording = read_recording(*file);
  unlink(file->c_str());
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

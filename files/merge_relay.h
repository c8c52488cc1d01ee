#pragma once
// The merge of a finished reaction upload: its recording read back, then sent to the service's
// merge endpoint as one form.
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "service/command_result.h"
#include "service/http_client.h"

namespace quarn {

inline constexpr const char* kPrepareVideo = "Prepare a video before merging the reaction.";
inline constexpr const char* kRecordFirst = "Record a reaction before merging.";

// A job id the service could have issued: not blank and not longer than its ids are.
bool is_mergeable_job_id(std::string_view job_id);

struct RecordingRefused {
  const char* sentence;
};

// The recording in `file`, which is deleted whatever happens; an empty, unreadable or oversized
// recording gives the sentence to fail with.
std::variant<std::string, RecordingRefused> take_recording(const std::filesystem::path& file);

struct MergeRequest {
  std::string_view job_id;
  std::string_view layout;
  std::string_view commentary;
  std::string_view webcam_name;
};

// POSTs the merge form with the recording to `origin` with `client`: the service's answer, or the
// sentence of a failed exchange.
CommandResult send_merge(HttpClient& client, const std::string& origin, const MergeRequest& merge,
                         std::string_view recording);

}  // namespace quarn

#pragma once
// The fields of the merge form, in the order the service reads them.
#include <string_view>
#include <vector>

#include "service/http_client.h"

namespace quarn {

inline constexpr std::size_t kMaxCommentaryChars = 500;

// jobId as given, layout "pip" or "split", commentary cut to its first 500 characters.
std::vector<FormField> merge_form_fields(std::string_view job_id, std::string_view layout, std::string_view commentary);

// The recording as "reaction.mp4" (video/mp4) when webcam_name ends in ".mp4" in any letter case,
// else as "reaction.webm" (video/webm). The bytes are referenced, not copied.
FormFile merge_form_file(std::string_view webcam_name, std::string_view recording);

}  // namespace quarn

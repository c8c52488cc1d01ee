#include "files/merge_form.h"

#include <string>

#include "service/text/utf8_text.h"

namespace quarn {
namespace {

bool ends_with_mp4(std::string_view name) {
  constexpr std::string_view kSuffix = ".mp4";
  if (name.size() < kSuffix.size()) return false;
  const auto tail = name.substr(name.size() - kSuffix.size());
  for (std::size_t i = 0; i < kSuffix.size(); ++i) {
    const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] - 'A' + 'a') : tail[i];
    if (c != kSuffix[i]) return false;
  }
  return true;
}

}  // namespace

std::vector<FormField> merge_form_fields(std::string_view job_id, std::string_view layout,
                                         std::string_view commentary) {
  return {{"jobId", std::string(job_id)},
          {"layout", layout == "pip" ? "pip" : "split"},
          {"commentary", std::string(first_code_points(commentary, kMaxCommentaryChars))}};
}

FormFile merge_form_file(std::string_view webcam_name, std::string_view recording) {
  if (ends_with_mp4(webcam_name)) return {"webcam", "reaction.mp4", "video/mp4", recording};
  return {"webcam", "reaction.webm", "video/webm", recording};
}

}  // namespace quarn

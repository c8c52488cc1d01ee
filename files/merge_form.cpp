/*
 * Builds the text fields and the file part of the merge form, reducing the layout and the
 * recording's type to one of two values each.
 */
#include "files/merge_form.h"

#include <string>

#include "text/ascii_text.h"
#include "text/utf8_text.h"

namespace quarn {

std::vector<FormField> merge_form_fields(std::string_view job_id, std::string_view layout,
                                         std::string_view commentary) {
  // A layout other than "pip" is sent as "split" instead of being refused.
  return {{"jobId", std::string(job_id)},
          {"layout", layout == "pip" ? "pip" : "split"},
          {"commentary", std::string(first_code_points(commentary, kMaxCommentaryChars))}};
}

FormFile merge_form_file(std::string_view webcam_name, std::string_view recording) {
  if (ascii_iends_with(webcam_name, ".mp4")) return {"webcam", "reaction.mp4", "video/mp4", recording};
  return {"webcam", "reaction.webm", "video/webm", recording};
}

}  // namespace quarn

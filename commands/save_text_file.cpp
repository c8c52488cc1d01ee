// save_text_file: writes text the page made (an exported table) into the Downloads folder through
// the saver's core: a cleaned name, a temporary file beside it, a free name at the end, nothing
// present ever overwritten, and nothing left behind by a save that fails.
#include "commands/command_work.h"
#include "files/download_file.h"
#include "files/file_limits.h"

namespace quarn {

CommandResult save_text_file(ApiState&, std::string_view filename, std::string_view text) {
  if (text.size() > kMaxTextFileBytes) {
    return CommandResult::failure("That text is larger than this desktop app will save.");
  }
  return save_into_downloads(filename, text, kTextNames);
}

}  // namespace quarn

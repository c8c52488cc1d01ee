// The reaction upload commands: a recording arrives in pieces and collects in the upload store
// until the merge takes it.
#include "commands/api_state.h"
#include "commands/command_work.h"

namespace quarn {

CommandResult studio_upload_begin(ApiState& state) { return begin_upload(state.uploads); }

CommandResult studio_upload_chunk(ApiState& state, std::string_view id, std::span<const std::uint8_t> chunk) {
  return append_upload_chunk(state.uploads, id, chunk);
}

}  // namespace quarn

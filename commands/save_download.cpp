// save_download: a finished file on the service, streamed into the Downloads folder.
#include "commands/api_state.h"
#include "commands/file_commands.h"
#include "files/download_saver.h"
#include "service/relay_common.h"

namespace quarn {

CommandResult save_download(ApiState& state, std::string_view path, std::string_view filename) {
  if (!check_service_path(path)) return CommandResult::failure(kPathNotAllowed);
  const auto client = session_client(state);
  if (!client) return CommandResult::failure(kSessionLockFailed);
  return download_into_downloads(**client, state.service_origin, path, filename);
}

}  // namespace quarn

// save_download: a finished file on the service, streamed into the Downloads folder. cancel_save:
// the page gave up on one such save.
#include "commands/api_state.h"
#include "commands/command_work.h"
#include "files/download_saver.h"
#include "service/relay_common.h"

namespace quarn {
namespace {

constexpr const char* kSaveIdInUse = "That save id is already in use.";

}  // namespace

CommandResult save_download(ApiState& state, std::string_view path, std::string_view filename,
                            const std::optional<std::string>& save_id) {
  if (!check_service_path(path)) return CommandResult::failure(kPathNotAllowed);
  std::unique_ptr<SaveRegistry::Entry> named;
  if (save_id) {
    named = state.saves.begin(*save_id);
    if (!named) return CommandResult::failure(kSaveIdInUse);
  }
  const auto client = session_client(state);
  if (!client) return CommandResult::failure(kSessionLockFailed);
  return download_into_downloads(**client, state.service_origin, path, filename,
                                 named ? named->cancel() : StopHandle());
}

CommandResult cancel_save(ApiState& state, std::string_view save_id) {
  state.saves.cancel(save_id);
  return CommandResult::success(nullptr);
}

}  // namespace quarn

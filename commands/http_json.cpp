// http_json: the front end's road to the service's API, through the session's client.
#include "commands/api_state.h"
#include "commands/command_work.h"
#include "service/relay_common.h"

namespace quarn {

CommandResult http_json(ApiState& state, const HttpJsonArgs& args) {
  if (!check_service_path(args.path)) return CommandResult::failure(kPathNotAllowed);
  const auto client = session_client(state);
  if (!client) return CommandResult::failure(kSessionLockFailed);
  return relay_json(**client, state.service_origin, args);
}

}  // namespace quarn

// Ending the session on the desktop side: a fresh client with an empty jar, and no open uploads.
#include "commands/api_state.h"
#include "commands/command_work.h"
#include "service/relay_common.h"

namespace quarn {

CommandResult logout(ApiState& state) {
  // Built before the lock is taken, so that nothing inside the locked region can fail halfway.
  // A client that cannot be built throws; the dispatcher answers for it.
  ClientHandle fresh = build_http_client(state.stop);
  ClientHandle old;
  const bool usable = state.client.with([&](ClientHandle& client) {
    old = std::exchange(client, std::move(fresh));
    discard_uploads(state.uploads);  // takes the upload-store lock inside the client lock
  });
  if (!usable) return CommandResult::failure(kSessionLockFailed);
  // Requests under way keep their own copies of the old handle and finish with the old cookies;
  // the old client goes when the last of them is done (here, when there are none).
  return CommandResult::success(nullptr);
}

}  // namespace quarn

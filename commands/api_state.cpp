/*
 * Copies the session's client handle out under the client lock, so requests run without holding
 * it.
 */
#include "commands/api_state.h"

namespace quarn {

std::optional<ClientHandle> session_client(ApiState& state) {
  std::optional<ClientHandle> copy;
  if (!state.client.with([&](ClientHandle& client) { copy = client; })) return std::nullopt;
  return copy;
}

}  // namespace quarn

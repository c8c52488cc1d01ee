#pragma once
// The relay and session commands, called by the dispatcher after it has read their arguments.
#include "service/command_result.h"
#include "service/json_relay.h"

namespace quarn {

struct ApiState;

CommandResult http_json(ApiState& state, const HttpJsonArgs& args);
CommandResult logout(ApiState& state);

}  // namespace quarn

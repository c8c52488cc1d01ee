#pragma once
// The relay and session commands, called by the dispatcher after it has checked their arguments.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "service/command_result.h"
#include "service/json.h"

namespace quarn {

struct ApiState;

struct HttpJsonArgs {
  std::string method;
  std::string path;
  std::optional<Json> body;                            // absent or null: no body
  std::optional<std::map<std::string, std::string>> headers;
  std::optional<std::uint64_t> timeout_ms;
};

CommandResult http_json(ApiState& state, const HttpJsonArgs& args);
CommandResult logout(ApiState& state);

}  // namespace quarn

#pragma once
// The relay and session commands, called by the dispatcher after it has checked their arguments.
#include <chrono>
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
  std::optional<Json> body;  // absent or null: no body
  std::optional<std::map<std::string, std::string>> headers;
  std::optional<std::uint64_t> timeout_ms;
};

CommandResult http_json(ApiState& state, const HttpJsonArgs& args);
// The relay's deadline for a timeoutMs argument: 120 s when absent, else clamped to 1 s..300 s.
std::chrono::milliseconds relay_deadline(std::optional<std::uint64_t> timeout_ms);
CommandResult logout(ApiState& state);

}  // namespace quarn

#pragma once
// The JSON relay: one request to the service's API, its whole answer back as a service response.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "service/command_result.h"
#include "service/http_client.h"
#include "service/json.h"

namespace quarn {

struct HttpJsonArgs {
  std::string method;
  std::string path;
  std::optional<Json> body;  // absent or null: no body
  std::optional<std::map<std::string, std::string>> headers;
  std::optional<std::uint64_t> timeout_ms;
};

// The relay's deadline for a timeoutMs argument: 120 s when absent, else clamped to 1 s..300 s.
std::chrono::milliseconds relay_deadline(std::optional<std::uint64_t> timeout_ms);

// Sends the request `args` describe to `origin` with `client`, whose path check_service_path has
// already allowed: the service response, or one sentence (a method not allowed, a failed exchange).
CommandResult relay_json(HttpClient& client, const std::string& origin, const HttpJsonArgs& args);

}  // namespace quarn

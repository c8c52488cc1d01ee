// The JSON relay: the front end's road to the service's API.
#include "service/json_relay.h"

#include <algorithm>

#include "service/method_name.h"
#include "service/relay_common.h"
#include "text/ascii_text.h"

namespace quarn {
namespace {

constexpr std::uint64_t kDefaultDeadlineMs = 120'000;
constexpr std::uint64_t kMinDeadlineMs = 1'000;
constexpr std::uint64_t kMaxDeadlineMs = 300'000;

// Cookies come only from the session's jar, and the request's origin and length are ours to say.
bool caller_may_set(std::string_view name) {
  // Lowered first, so that no spelling of a reserved name gets through.
  const std::string lower = ascii_lowered(name);
  return lower != "cookie" && lower != "host" && lower != "origin" && lower != "referer" && lower != "content-length";
}

}  // namespace

std::chrono::milliseconds relay_deadline(std::optional<std::uint64_t> timeout_ms) {
  if (!timeout_ms) return std::chrono::milliseconds(kDefaultDeadlineMs);
  // Clamps rather than refuses: 500 becomes 1000 and 400000 becomes 300000.
  return std::chrono::milliseconds(std::clamp(*timeout_ms, kMinDeadlineMs, kMaxDeadlineMs));
}

CommandResult relay_json(HttpClient& client, const std::string& origin, const HttpJsonArgs& args) {
  auto method = allowed_method(args.method);
  // Returns before anything is sent.
  if (!method) return CommandResult::failure("That request method is not allowed.");

  HttpRequest request;
  request.method = std::move(*method);
  request.url = service_url(origin, args.path);
  request.headers = service_request_headers(origin, "application/json");
  request.deadline = relay_deadline(args.timeout_ms);
  bool has_content_type = false;
  if (args.headers) {
    for (const auto& [name, value] : *args.headers) {
      // Reserved names are dropped without an error, and the other headers still go out.
      if (!caller_may_set(name)) continue;
      // Remembers a type set by the caller, so that the default below doesn't add a second
      // Content-Type line.
      has_content_type = has_content_type || ascii_iequals(name, "content-type");
      request.headers.emplace_back(name, value);
    }
  }
  // An absent body and a JSON null are treated alike: the request has no body and gets no default
  // type.
  if (args.body && !args.body->is_null()) {
    // Invalid UTF-8 in a string is replaced by U+FFFD; the default handler would throw out of this
    // function.
    request.body = args.body->dump(-1, ' ', false, Json::error_handler_t::replace);
    if (!has_content_type) request.headers.emplace_back("Content-Type", "application/json");
  }

  return relay_buffered(client, request, true);
}

}  // namespace quarn

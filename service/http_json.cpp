// The JSON relay: the front end's road to the service's API.
#include <algorithm>

#include "service/api_state.h"
#include "service/method_name.h"
#include "service/relay_common.h"
#include "service/service_commands.h"

namespace quarn {
namespace {

constexpr std::uint64_t kDefaultDeadlineMs = 120'000;
constexpr std::uint64_t kMinDeadlineMs = 1'000;
constexpr std::uint64_t kMaxDeadlineMs = 300'000;

// Changes A to Z only, whatever the locale; bytes above 0x7F pass through.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
  return out;
}

// Cookies come only from the session's jar, and the request's origin and length are ours to say.
bool caller_may_set(std::string_view name) {
  // Header names have no case, so "COOKIE" must be caught as well.
  const std::string lower = lowered(name);
  return lower != "cookie" && lower != "host" && lower != "origin" && lower != "referer" && lower != "content-length";
}

}  // namespace

std::chrono::milliseconds relay_deadline(std::optional<std::uint64_t> timeout_ms) {
  if (!timeout_ms) return std::chrono::milliseconds(kDefaultDeadlineMs);
  // A requested 0 becomes 1 second and 600000 becomes 300 seconds; only an absent value gets the
  // default.
  return std::chrono::milliseconds(std::clamp(*timeout_ms, kMinDeadlineMs, kMaxDeadlineMs));
}

CommandResult http_json(ApiState& state, const HttpJsonArgs& args) {
  // Path, session and method are all checked before the request is built, so a refusal sends
  // nothing.
  const auto path = check_service_path(args.path);
  if (!path) return CommandResult::failure(kPathNotAllowed);
  const auto client = session_client(state);
  if (!client) return CommandResult::failure(kSessionLockFailed);
  auto method = allowed_method(args.method);
  if (!method) return CommandResult::failure("That request method is not allowed.");

  HttpRequest request;
  request.method = std::move(*method);
  request.url = service_url(state.service_origin, *path);
  // These come first, and a caller's own Accept is added as a further line without replacing this
  // one.
  request.headers = {
      {"Origin", state.service_origin}, {"Referer", state.service_origin + "/"}, {"Accept", "application/json"}};
  request.deadline = relay_deadline(args.timeout_ms);
  bool has_content_type = false;
  if (args.headers) {
    for (const auto& [name, value] : *args.headers) {
      // A refused header is left out silently and the request still goes ahead.
      if (!caller_may_set(name)) continue;
      has_content_type = has_content_type || lowered(name) == "content-type";
      request.headers.emplace_back(name, value);
    }
  }
  // A JSON null counts as no body, so it adds no Content-Type either.
  if (args.body && !args.body->is_null()) {
    // Compact output. The replace handler turns invalid UTF-8 into U+FFFD, where the default one
    // would throw.
    request.body = args.body->dump(-1, ' ', false, Json::error_handler_t::replace);
    if (!has_content_type) request.headers.emplace_back("Content-Type", "application/json");
  }

  BufferedResponse response;
  const Exchange exchange = perform_buffered(**client, request, response);
  // Only a failed transfer is a failure here; an HTTP status such as 404 is a success that carries
  // the status.
  if (exchange.failure != TransportFailure::none) {
    return CommandResult::failure(transport_error_text(exchange.failure));
  }
  const std::string text = decode_response_text(response.body, response.head.content_type);
  // With true, a blank answer becomes an empty object; text that isn't valid JSON is returned
  // under "raw".
  return CommandResult::success(service_response(response.head.status, body_from_text(text, true)));
}

}  // namespace quarn

#pragma once
// Pieces shared by the relay, the saver and the merge relay.
#include <optional>
#include <string>
#include <string_view>

#include "service/command_result.h"
#include "service/http_client.h"
#include "service/json.h"

namespace quarn {

inline constexpr const char* kPathNotAllowed = "That request path is not allowed.";
inline constexpr const char* kSessionLockFailed = "The session lock failed. Retry.";

// The path unchanged when it is allowed; nullopt otherwise (the caller answers kPathNotAllowed).
std::optional<std::string> check_service_path(std::string_view path);

// The request URL for an allowed path: the origin and the path, with the bytes a URL parser would
// percent-encode (space, control characters, anything beyond ASCII) encoded and all else as given.
std::string service_url(std::string_view origin, std::string_view path);

// The headers every request to the service starts with: the service's own origin as Origin and
// Referer, then Accept when `accept` is given.
HttpHeaders service_request_headers(const std::string& origin, std::optional<std::string> accept);

// One of the three sentences for a failed exchange.
std::string transport_error_text(TransportFailure failure);

// Decodes response bytes to UTF-8 by the charset label of a Content-Type value (WHATWG decode:
// BOM wins, unknown or missing label means UTF-8, invalid sequences become U+FFFD).
std::string decode_response_text(std::string_view bytes, const std::optional<std::string>& content_type);

// Parses JSON with at most 127 levels of nesting and nothing but JSON white space after the value.
std::optional<Json> parse_json_strict(std::string_view text);

// The relay's body rule: blank text gives {} (when blank_is_empty_object), valid JSON gives the
// value, anything else {"raw": text}.
Json body_from_text(std::string_view text, bool blank_is_empty_object);

// {"status": status, "body": body}, in that order.
Json service_response(std::uint16_t status, Json body);

// Sends the request, reads the whole answer and returns it as a service response whose body
// follows the body rule; a failed exchange gives its sentence.
CommandResult relay_buffered(HttpClient& client, const HttpRequest& request, bool blank_is_empty_object);

}  // namespace quarn

/*
 * Carries a request from a path to a service response. check_service_path and service_url prepare
 * the address and service_request_headers the first headers; relay_buffered then performs the
 * exchange, decodes the bytes by their charset and wraps the parsed body with the status.
 * service_url does not check the path again, so the check has to come first.
 */
#include "service/relay_common.h"

#include "service/encoding/text_decoder.h"

namespace quarn {

std::optional<std::string> check_service_path(std::string_view path) {
  // ".." is refused anywhere, not just as a whole segment, so "/a..b" fails too.
  if (path.empty() || path.front() != '/' || path.starts_with("//") || path.find("..") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::string(path);
}

std::string service_url(std::string_view origin, std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url(origin);
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    // A "%" passes as it is, so existing escapes are not encoded twice; "é" (bytes C3 A9) becomes
    // "%C3%A9".
    if (byte <= 0x20 || byte >= 0x7F) {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 0xF];
    } else {
      url += c;
    }
  }
  return url;
}

HttpHeaders service_request_headers(const std::string& origin, std::optional<std::string> accept) {
  HttpHeaders headers = {{"Origin", origin}, {"Referer", origin + "/"}};
  if (accept) headers.emplace_back("Accept", std::move(*accept));
  return headers;
}

std::string transport_error_text(TransportFailure failure) {
  switch (failure) {
    case TransportFailure::timeout:
      return "ZOLT Quarn took too long to answer. Retry.";
    case TransportFailure::unreachable:
      return "Could not reach ZOLT Quarn. Check your connection and retry.";
    default:
      return "ZOLT Quarn could not complete that request. Retry.";
  }
}

std::string decode_response_text(std::string_view bytes, const std::optional<std::string>& content_type) {
  std::string_view encoding = "UTF-8";
  if (content_type) {
    if (const auto label = charset_parameter(*content_type)) {
      if (const auto named = encoding_for_label(*label)) encoding = *named;
    }
  }
  return decode_text(bytes, encoding);
}

Json service_response(std::uint16_t status, Json body) {
  Json response = Json::object();
  response["status"] = status;
  response["body"] = std::move(body);
  return response;
}

CommandResult relay_buffered(HttpClient& client, const HttpRequest& request, bool blank_is_empty_object) {
  BufferedResponse response;
  const Exchange exchange = perform_buffered(client, request, response);
  // The HTTP status is not looked at here: an answer with status 404 still counts as success and
  // carries the 404 to the caller.
  if (exchange.failure != TransportFailure::none) {
    return CommandResult::failure(transport_error_text(exchange.failure));
  }
  const std::string text = decode_response_text(response.body, response.head.content_type);
  return CommandResult::success(service_response(response.head.status, body_from_text(text, blank_is_empty_object)));
}

}  // namespace quarn

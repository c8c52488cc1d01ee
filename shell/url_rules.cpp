#include "shell/url_rules.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "shell/app_config.h"

namespace quarn::shell {

bool is_app_uri(std::string_view uri) {
  const std::string prefix = std::string(kAppOrigin) + "/";
  return uri.starts_with(prefix);
}

namespace {

bool is_blank_or_control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte == 0x7F;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The scheme of an absolute URL, lower-cased (RFC 3986: a letter, then letters, digits, "+", "-"
// or "."), or empty when the text does not start with one.
std::string scheme_of(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_ascii_letter(url[0])) return {};
  std::string scheme;
  for (char c : url.substr(0, colon)) {
    const bool allowed = is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!allowed) return {};
    scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return scheme;
}

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

struct CurlText {
  char* text = nullptr;
  ~CurlText() { curl_free(text); }
};

// A web address through libcurl's URL parser, which checks the scheme's syntax, the host (a
// name or an IPv6 literal, percent-decoded, with none of the characters a host cannot hold), the
// port (a number up to 65535) and that no blank or control character stands anywhere in the path,
// query or fragment. Returns the URL as libcurl writes it back (scheme lower-cased), or nullopt.
std::optional<std::string> parsed_web_url(const std::string& url, std::string_view scheme) {
  // libcurl reads "https:/host" and "https:///host" as if the host were there; a URL whose
  // authority is missing or empty is not one to go to.
  const std::string_view rest = std::string_view(url).substr(scheme.size() + 1);
  if (!rest.starts_with("//") || rest.size() == 2 || rest[2] == '/') return std::nullopt;

  const UrlHandle handle(curl_url(), curl_url_cleanup);
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
  // libcurl lets a few escapes through in a host (%7F; a "%" that starts no escape): the host,
  // decoded, must hold no blank or control character and no "%".
  CurlText host;
  if (curl_url_get(handle.get(), CURLUPART_HOST, &host.text, CURLU_URLDECODE) != CURLUE_OK) return std::nullopt;
  const std::string_view host_name(host.text);
  if (host_name.empty() || std::ranges::any_of(host_name, [](char c) { return is_blank_or_control(c) || c == '%'; })) {
    return std::nullopt;
  }
  CurlText normalised;
  if (curl_url_get(handle.get(), CURLUPART_URL, &normalised.text, 0) != CURLUE_OK) return std::nullopt;
  return std::string(normalised.text);
}

}  // namespace

std::optional<std::string> openable_url(std::string_view url) {
  const std::string scheme = scheme_of(url);
  if (scheme == "http" || scheme == "https") return parsed_web_url(std::string(url), scheme);
  // mailto and tel addresses have no host; libcurl's parser takes only addresses that do. What goes
  // on to the mail or phone program is the address as written, without blanks or control characters.
  if (scheme == "mailto" || scheme == "tel") {
    const std::string_view rest = url.substr(scheme.size() + 1);
    if (rest.empty() || std::ranges::any_of(rest, is_blank_or_control)) return std::nullopt;
    return scheme + ":" + std::string(rest);
  }
  return std::nullopt;
}

}  // namespace quarn::shell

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

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `text` percent-decoded; nullopt when a "%" starts no escape of two hexadecimal digits or an
// escape decodes to NUL. (libcurl's decoder passes a broken escape through as text, which would
// make "a%zz" a name of its own here and nothing at all to a stricter reader.)
std::optional<std::string> percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    const int high = i + 2 < text.size() ? hex_digit_value(text[i + 1]) : -1;
    const int low = high >= 0 ? hex_digit_value(text[i + 2]) : -1;
    if (low < 0 || (high == 0 && low == 0)) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// The query's pairs, decoded; a repeated name and a pair whose value does not decode are left out.
std::map<std::string, std::string, std::less<>> query_pairs(std::string_view query) {
  std::map<std::string, std::optional<std::string>, std::less<>> seen;  // nullopt: not to be read
  while (!query.empty()) {
    const std::string_view pair = query.substr(0, query.find('&'));
    query.remove_prefix(std::min(query.size(), pair.size() + 1));
    if (pair.empty()) continue;
    const std::size_t equals = pair.find('=');
    auto name = percent_decoded(pair.substr(0, equals));
    if (!name) continue;  // no name it could stand for
    auto value = percent_decoded(equals == std::string_view::npos ? "" : pair.substr(equals + 1));
    const auto [entry, first] = seen.try_emplace(std::move(*name), std::move(value));
    if (!first) entry->second.reset();
  }
  std::map<std::string, std::string, std::less<>> pairs;
  for (auto& [name, value] : seen) {
    if (value) pairs.emplace(name, std::move(*value));
  }
  return pairs;
}

}  // namespace

std::optional<AppRequestTarget> app_request_target(std::string_view uri) {
  if (!is_app_uri(uri)) return std::nullopt;
  std::string_view rest = uri.substr(std::string_view(kAppOrigin).size());
  rest = rest.substr(0, rest.find('#'));
  const std::size_t mark = rest.find('?');
  AppRequestTarget target;
  target.path = percent_decoded(rest.substr(0, mark)).value_or("");
  if (mark != std::string_view::npos) target.query = query_pairs(rest.substr(mark + 1));
  return target;
}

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

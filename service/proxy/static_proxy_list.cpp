#include "service/proxy/static_proxy_list.h"

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <vector>

#include "text/ascii_text.h"

namespace quarn {
namespace {

std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

struct UrlParts {
  std::string scheme;
  std::string host;
};

std::optional<UrlParts> scheme_and_host(std::string_view url) {
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  UrlParts parts;
  for (auto [part, out] : {std::pair{CURLUPART_SCHEME, &parts.scheme}, std::pair{CURLUPART_HOST, &parts.host}}) {
    char* text = nullptr;
    if (curl_url_get(handle.get(), part, &text, 0) != CURLUE_OK) return std::nullopt;
    *out = ascii_lowered(text);
    curl_free(text);
  }
  return parts;
}

// WinHTTP's bypass patterns: "*" stands for any run of characters, and nothing else is special.
// Written out here because the rule is this small and file-name matchers (fnmatch,
// PathMatchSpec) give "." and "?" meanings that these patterns do not have.
bool matches_pattern(std::string_view host, std::string_view pattern) {
  const std::size_t star = pattern.find('*');
  if (star == std::string_view::npos) return host == pattern;
  if (!host.starts_with(pattern.substr(0, star))) return false;
  const std::string_view rest = pattern.substr(star + 1);
  for (std::size_t from = star; from <= host.size(); ++from) {
    if (matches_pattern(host.substr(from), rest)) return true;
  }
  return false;
}

bool bypassed(const std::string& host, std::string_view bypass) {
  for (std::string_view entry : split(bypass, "; \t\r\n")) {
    // "<local>": any host written without a dot (an intranet name).
    if (entry == "<local>") {
      if (host.find('.') == std::string::npos) return true;
      continue;
    }
    // An entry may carry a scheme ("http://*.example.com"); hosts match without it.
    if (const std::size_t scheme_end = entry.find("://"); scheme_end != std::string_view::npos) {
      entry.remove_prefix(scheme_end + 3);
    }
    if (matches_pattern(host, ascii_lowered(entry))) return true;
  }
  return false;
}

// The proxy entry for `scheme`: its own "scheme=" entry, else an entry that names no scheme (one
// proxy for all), else a SOCKS entry, which Windows uses for every scheme without an entry.
std::string entry_for(std::string_view proxy_list, std::string_view scheme) {
  std::string common;
  std::string socks;
  for (const std::string_view entry : split(proxy_list, "; \t\r\n")) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) {
      if (common.empty()) common = entry;
      continue;
    }
    const std::string name = ascii_lowered(entry.substr(0, equals));
    const std::string_view address = entry.substr(equals + 1);
    if (name == scheme && !address.empty()) return std::string(address);
    // Windows speaks SOCKS version 4 to a "socks=" proxy.
    if (name == "socks" && socks.empty() && !address.empty()) socks = "socks4://" + std::string(address);
  }
  return common.empty() ? socks : common;
}

}  // namespace

std::string static_proxy_for(const StaticProxySettings& settings, std::string_view url) {
  const auto parts = scheme_and_host(url);
  if (!parts || bypassed(parts->host, settings.bypass)) return "";
  std::string proxy = entry_for(settings.proxy, parts->scheme);
  // An address without a scheme is an HTTP proxy, as Windows reads it; libcurl would assume so
  // too, but saying it keeps "https=host:port" from being taken for a TLS proxy.
  if (!proxy.empty() && proxy.find("://") == std::string::npos) proxy = "http://" + proxy;
  return proxy;
}

}  // namespace quarn

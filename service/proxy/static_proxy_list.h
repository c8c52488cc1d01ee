#pragma once
// The user's static proxy settings as Windows keeps them (Internet Options, read through WinHTTP),
// turned into the one proxy libcurl should use for a URL. Kept apart from the WinHTTP call so that
// the rules build and are tested on every system.
#include <string>
#include <string_view>

namespace quarn {

struct StaticProxySettings {
  // "host:port" for every scheme, or per scheme: "http=host:port;https=host:port;socks=host:port".
  std::string proxy;
  // Hosts to reach directly, separated by ";" or blanks: "*.example.com", "10.*", "<local>".
  std::string bypass;
};

// The proxy for `url` as libcurl takes it ("http://host:port", "socks4://host:port"), or "" for
// a direct connection: when the host is on the bypass list, or no entry serves the URL's scheme.
std::string static_proxy_for(const StaticProxySettings& settings, std::string_view url);

}  // namespace quarn

#pragma once
// Which proxy a request goes through: the proxy environment variables when any is set, otherwise
// the desktop's own proxy settings.
#include <curl/curl.h>

#include <string>

namespace quarn {

// Sets the proxy options of `handle` for a request to `url`.
void apply_proxy_settings(CURL* handle, const std::string& url);

// The desktop's proxy for `url` as libcurl takes it ("http://host:port", "socks5://host:port"), or
// "" to connect directly. One file per platform answers it (service/proxy/).
std::string desktop_proxy_for(const std::string& url);

}  // namespace quarn

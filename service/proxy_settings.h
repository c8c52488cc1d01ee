#pragma once
// Which proxy a request goes through: the proxy environment variables when any is set, otherwise
// the desktop's own proxy settings.
#include <curl/curl.h>

#include <string>

namespace quarn {

// Sets the proxy options of `handle` for a request to `url`.
void apply_proxy_settings(CURL* handle, const std::string& url);

}  // namespace quarn

#include "service/proxy_settings.h"

#include <cstdlib>

namespace quarn {
namespace {

const char* env(const char* name) {
  const char* value = std::getenv(name);
  return (value != nullptr && *value != '\0') ? value : nullptr;
}

bool any_proxy_variable_set() {
  for (const char* name :
       {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
    if (env(name) != nullptr) return true;
  }
  return false;
}

}  // namespace

void apply_proxy_settings(CURL* handle, const std::string& url) {
  if (any_proxy_variable_set()) {
    // libcurl reads every proxy variable itself except upper-case HTTP_PROXY, which it ignores on
    // purpose (CGI programs receive it from request headers); a desktop program honours it.
    const char* upper = env("HTTP_PROXY");
    if (upper != nullptr && env("http_proxy") == nullptr && url.starts_with("http://")) {
      curl_easy_setopt(handle, CURLOPT_PROXY, upper);
    }
    return;
  }
  // An empty proxy tells libcurl to connect directly and to read no variable itself.
  const std::string proxy = desktop_proxy_for(url);
  curl_easy_setopt(handle, CURLOPT_PROXY, proxy.c_str());
}

}  // namespace quarn

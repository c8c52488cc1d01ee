#include "service/proxy_settings.h"

#include <gio/gio.h>

#include <cstdlib>
#include <cstring>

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
  // Desktop proxy settings exist only inside a desktop session. Elsewhere (services, test runs)
  // asking for them would only start the desktop's settings machinery, which leaves its own files
  // in the runtime folder.
  if (env("XDG_CURRENT_DESKTOP") == nullptr) {
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    return;
  }
  GProxyResolver* resolver = g_proxy_resolver_get_default();
  gchar** proxies = g_proxy_resolver_lookup(resolver, url.c_str(), nullptr, nullptr);
  const bool use_proxy = proxies != nullptr && proxies[0] != nullptr && std::strcmp(proxies[0], "direct://") != 0;
  std::string proxy = use_proxy ? proxies[0] : "";                   // empty: connect directly
  if (proxy.starts_with("socks://")) proxy.replace(0, 5, "socks5");  // GIO's generic SOCKS
  curl_easy_setopt(handle, CURLOPT_PROXY, proxy.c_str());
  g_strfreev(proxies);
}

}  // namespace quarn

// The desktop's proxy on Linux: GLib's proxy resolver, which reads the desktop's settings (GNOME's
// or KDE's, through GIO's modules) and runs an automatic-configuration script when one is set.
#include <gio/gio.h>

#include <cstdlib>
#include <cstring>

#include "service/proxy_settings.h"

namespace quarn {

std::string desktop_proxy_for(const std::string& url) {
  // Desktop proxy settings exist only inside a desktop session. Elsewhere (services, test runs)
  // asking for them would only start the desktop's settings machinery, which leaves its own files
  // in the runtime folder.
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  if (desktop == nullptr || *desktop == '\0') return "";
  GProxyResolver* resolver = g_proxy_resolver_get_default();
  gchar** proxies = g_proxy_resolver_lookup(resolver, url.c_str(), nullptr, nullptr);
  const bool use_proxy = proxies != nullptr && proxies[0] != nullptr && std::strcmp(proxies[0], "direct://") != 0;
  std::string proxy = use_proxy ? proxies[0] : "";
  if (proxy.starts_with("socks://")) proxy.replace(0, 5, "socks5");  // GIO's generic SOCKS
  g_strfreev(proxies);
  return proxy;
}

}  // namespace quarn

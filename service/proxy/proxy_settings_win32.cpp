// The desktop's proxy on Windows: the user's Internet Options, read through WinHTTP.
//
// An automatic-configuration script (a PAC file, set by address or found by WPAD) cannot be
// honoured: libcurl cannot run one. Rather than guess, a script is ignored and the static proxy
// and bypass list that the same settings hold apply; with no static proxy the request goes direct.
// The proxy environment variables (proxy_settings.cpp) still override all of it.

// libcurl's header brings in winsock2.h, which must come before windows.h.
#include <winsock2.h>

#include <windows.h>
#include <winhttp.h>

#include <string>

#include "service/proxy/static_proxy_list.h"
#include "service/proxy_settings.h"

namespace quarn {
namespace {

// WinHTTP hands out UTF-16 strings it allocated; they are freed with GlobalFree.
std::string take_utf8(LPWSTR text) {
  if (text == nullptr) return {};
  std::string out;
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size > 1) {
    out.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.pop_back();  // the terminating NUL
  }
  GlobalFree(text);
  return out;
}

}  // namespace

std::string desktop_proxy_for(const std::string& url) {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) return "";
  // Read into owned strings first, so that every WinHTTP allocation is freed on every path.
  StaticProxySettings settings{take_utf8(config.lpszProxy), take_utf8(config.lpszProxyBypass)};
  (void)take_utf8(config.lpszAutoConfigUrl);  // a script libcurl cannot run: see the top of the file
  return static_proxy_for(settings, url);
}

}  // namespace quarn

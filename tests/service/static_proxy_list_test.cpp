// The user's static proxy settings as Windows keeps them, turned into libcurl's proxy for a URL.
#include <gtest/gtest.h>

#include "service/proxy/static_proxy_list.h"

namespace quarn {
namespace {

TEST(StaticProxyList, ProxyForEachUrl) {
  const struct {
    const char* proxy;
    const char* bypass;
    const char* url;
    const char* expected;
  } cases[] = {
      // One proxy for every scheme; an address without a scheme is an HTTP proxy.
      {"proxy.corp:8080", "", "https://api.example.com/x", "http://proxy.corp:8080"},
      {"proxy.corp:8080", "", "http://api.example.com/x", "http://proxy.corp:8080"},
      // A list per scheme: the URL's own entry, whatever the order and the case.
      {"http=web:80;https=secure:443", "", "https://api.example.com/", "http://secure:443"},
      {"HTTPS=secure:443 http=web:80", "", "http://api.example.com/", "http://web:80"},
      {"ftp=files:21;http=web:80", "", "https://api.example.com/", ""},  // none for https: direct
      // SOCKS serves every scheme that has no entry of its own.
      {"http=web:80;socks=sox:1080", "", "https://api.example.com/", "socks4://sox:1080"},
      {"https=secure:443;socks=sox:1080", "", "https://api.example.com/", "http://secure:443"},
      {"https=socks5://sox:1080", "", "https://api.example.com/", "socks5://sox:1080"},
      {"", "", "https://api.example.com/", ""},
      // The bypass list: host patterns with "*", "<local>" for dotless names, case ignored.
      {"p:1", "*.example.com", "https://api.example.com/", ""},
      {"p:1", "*.example.com", "https://example.com/", "http://p:1"},
      {"p:1", "*.EXAMPLE.com;other", "https://API.example.com/", ""},
      {"p:1", "10.*", "http://10.1.2.3:8787/", ""},
      {"p:1", "10.*", "http://110.1.2.3/", "http://p:1"},
      {"p:1", "<local>", "http://intranet/", ""},
      {"p:1", "<local>", "http://intranet.corp/", "http://p:1"},
      {"p:1", "https://api.example.com", "https://api.example.com/", ""},
      {"p:1", "api*com", "https://api.example.com/", ""},
      {"p:1", "api*org", "https://api.example.com/", "http://p:1"},
      {"p:1", "  ;; ", "https://api.example.com/", "http://p:1"},
      // Not a URL: nothing to decide, so no proxy.
      {"p:1", "", "not a url", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_proxy_for({c.proxy, c.bypass}, c.url), c.expected)
        << "proxy " << c.proxy << ", bypass " << c.bypass << ", url " << c.url;
  }
}

}  // namespace
}  // namespace quarn

#include <gtest/gtest.h>

#include "shell/content_policy.h"
#include "shell/url_rules.h"

namespace quarn::shell {
namespace {

TEST(ContentPolicy, DirectivesInOrderWithTheServiceOrigin) {
  EXPECT_EQ(content_security_policy("https://api.example.com", "zolt-quarn://app"),
            "default-src 'self'; "
            "connect-src 'self' https://api.example.com zolt-quarn://app; "
            "img-src 'self' data: https: blob:; "
            "media-src 'self' blob: mediastream:; "
            "style-src 'self' 'unsafe-inline'");
}

TEST(UrlRules, OnlyTheProgramsOwnOriginIsAnAppPage) {
  struct Case {
    const char* uri;
    bool app;
  } cases[] = {
      {"zolt-quarn://app/", true},
      {"zolt-quarn://app/index.html", true},
      {"zolt-quarn://app", false},
      {"zolt-quarn://app.example.com/", false},
      {"zolt-quarn://app@example.com/", false},
      {"zolt-quarn://app:80/", false},
      {"https://app/", false},
      {"about:blank", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_app_uri(c.uri), c.app) << c.uri;
}

TEST(UrlRules, OnlyFourSchemesMayBeOpened) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://example.com/channel/UC123?x=1#top", true},
      {"http://127.0.0.1:8080/", true},
      {"HTTPS://EXAMPLE.COM/", true},
      {"mailto:someone@example.com?subject=Hi", true},
      {"tel:+15551234567", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<p>x</p>", false},
      {"zolt-quarn://app/index.html", false},
      {"ftp://example.com/", false},
      {"https:", false},  // no host to go to
      {"https:///path", false},
      {"https://exa mple.com/", false},  // no host name holds a blank or a control character
      {"https://example.com\t/", false},
      {"https://exa%20mple.com/", false},
      {"//example.com/", false},  // no scheme at all
      {"not a url", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(openable_url(c.url).has_value(), c.allowed) << c.url;
}

}  // namespace
}  // namespace quarn::shell

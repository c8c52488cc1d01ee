#include <gtest/gtest.h>

#include <optional>
#include <string>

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

// What the opener is handed: the address with its scheme lower-cased, and nothing libcurl would
// read more loosely than the address says (a host taken from the path, an escape that stays one).
TEST(UrlRules, WhatTheOpenerIsHanded) {
  struct Case {
    const char* url;
    std::optional<std::string> opened;
  } cases[] = {
      {"HTTPS://EXAMPLE.COM/", "https://EXAMPLE.COM/"},
      {"https://example.com/a?b=c#d", "https://example.com/a?b=c#d"},
      {"https://[::1]:8787/x", "https://[::1]:8787/x"},
      {"MAILTO:someone@example.com", "mailto:someone@example.com"},
      {"tel:+15551234567", "tel:+15551234567"},
      {"https:/example.com/", std::nullopt},  // one slash: no authority
      {"https:example.com", std::nullopt},
      {"https://example.com:99999/", std::nullopt},
      {"https://exa%7Fmple.com/", std::nullopt},  // a control character, escaped
      {"https://exa%zzmple.com/", std::nullopt},  // an escape that decodes to nothing
      {"https://example.com/a b", std::nullopt},
      {"mailto:", std::nullopt},
      {"mailto:some one@example.com", std::nullopt},
      {"tel:+1\n555", std::nullopt},
      {"1https://example.com/", std::nullopt},  // a scheme starts with a letter
  };
  for (const auto& c : cases) EXPECT_EQ(openable_url(c.url), c.opened) << c.url;
}

}  // namespace
}  // namespace quarn::shell

/*
 * Pins the shell's plain decisions as functions of their arguments, without a window, a web view
 * or a service: policy text, menu items, message numbers, permissions, addresses and environment
 * names. Most tests walk a table, call the function under test for each row and print something
 * from that row on failure. Rows share no state, so one can be added or moved without touching the
 * others. Where a rule returns an optional, the tests check that a value exists before they read
 * its parts, because an empty optional is how a refusal is reported.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "shell/content_policy.h"
#include "shell/context_menu_rules.h"
#include "shell/debugger_environment.h"
#include "shell/numbered_message.h"
#include "shell/permission_rules.h"
#include "shell/url_rules.h"

namespace quarn::shell {
namespace {

// The whole text is compared, so the order of directives, the "; " between them and the missing
// semicolon at the end all count. The two arguments land only in connect-src, after 'self': first
// the service, then the program's own origin.
TEST(ContentPolicy, DirectivesInOrderWithTheServiceOrigin) {
  EXPECT_EQ(content_security_policy("https://api.example.com", "zolt-quarn://app"),
            "default-src 'self'; "
            "connect-src 'self' https://api.example.com zolt-quarn://app; "
            "img-src 'self' data: https: blob:; "
            "media-src 'self' blob: mediastream:; "
            "style-src 'self' 'unsafe-inline'");
}

TEST(ContextMenuRules, OnlyTheEditActionsAndOnlyInAnEditableField) {
  struct Case {
    const char* what;
    // Whether the click landed in an editable field, as opposed to elsewhere on the page.
    bool editable;
    MenuItem item;
    bool shown;
  } cases[] = {
      {"cut in a field", true, MenuItem::cut, true},
      {"copy in a field", true, MenuItem::copy, true},
      {"paste in a field", true, MenuItem::paste, true},
      {"select all in a field", true, MenuItem::select_all, true},
      {"anything else in a field", true, MenuItem::other, false},
      {"copy on the page", false, MenuItem::copy, false},
      {"anything else on the page", false, MenuItem::other, false},
  };
  for (const Case& c : cases) {
    // Both rules have to agree. Copy is kept in a field, so its refusal on the page must come from
    // offers_context_menu(false); a field does offer a menu, so the refusal of "other" there must
    // come from keeps_menu_item.
    EXPECT_EQ(offers_context_menu(c.editable) && keeps_menu_item(c.item), c.shown) << c.what;
  }
}

TEST(NumberedMessage, SplitsAtTheFirstSpaceAfterAVisibleNumber) {
  struct Case {
    std::string_view message;
    // Number and call as they must come out; nullopt means the message is refused as a whole. The
    // row with a NUL gives its lengths, since a view made from a bare literal would end at that
    // NUL.
    std::optional<std::pair<std::string_view, std::string_view>> split;
  } cases[] = {
      {"7 {\"key\":\"k\"}", std::pair{"7", "{\"key\":\"k\"}"}},
      {"12-34-5 a b c", std::pair{"12-34-5", "a b c"}},  // spaces in the call stay
      {"1 ", std::pair{"1", ""}},
      {std::string_view("9 \0x", 4), std::pair{"9", std::string_view("\0x", 2)}},
      {"", std::nullopt},
      {" 1 x", std::nullopt},  // no number
      {"123", std::nullopt},   // no space, so no call
      {"1\t2 x", std::nullopt},
      {"\xc3\xa9 x", std::nullopt},  // not ASCII
  };
  for (const auto& c : cases) {
    const auto split = split_numbered_message(c.message);
    // An ASSERT leaves the test at the first wrong row, because the lines after it read through
    // the optional. Rows that are rightly refused skip those lines.
    ASSERT_EQ(split.has_value(), c.split.has_value()) << c.message;
    if (!split) continue;
    EXPECT_EQ(split->number, c.split->first) << c.message;
    EXPECT_EQ(split->call, c.split->second) << c.message;
  }
}

// The limit counts the characters of the number alone: kMaxMessageNumber nines followed by " x"
// still split, and one more nine is refused although the rest of the message is the same.
TEST(NumberedMessage, ANumberLongerThanTheScriptWritesIsRefused) {
  const std::string longest(kMaxMessageNumber, '9');
  ASSERT_TRUE(split_numbered_message(longest + " x"));
  EXPECT_FALSE(split_numbered_message(longest + "9 x"));
}

// A reply is framed like a call: the number, one space, then the JSON untouched. That lets
// split_numbered_message read it back, and the dashes in "5-6-7" stay part of the number.
TEST(NumberedMessage, TheReplyCarriesTheCallsNumber) {
  const std::string reply = numbered_reply("5-6-7", R"({"ok":true,"value":null})");
  EXPECT_EQ(reply, R"(5-6-7 {"ok":true,"value":null})");
  const auto back = split_numbered_message(reply);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->number, "5-6-7");
}

TEST(PermissionRules, OnlyTheOwnPagesCameraAndMicrophoneAreAskedFor) {
  using enum Permission;
  using enum PermissionAnswer;
  struct Case {
    Permission permission;
    // The answer for the program's own page only. It needs no counterpart for other pages, whose
    // answer is deny in each row.
    PermissionAnswer own_page;
  } cases[] = {
      {camera, ask_user},    {microphone, ask_user}, {device_list, allow},   {autoplay, allow},
      {notifications, deny}, {geolocation, deny},    {clipboard_read, deny}, {other, deny},
  };
  for (const Case& c : cases) {
    // The enumerators do not print by name, so a failure in either expectation below shows the
    // permission's number instead.
    SCOPED_TRACE(static_cast<int>(c.permission));
    EXPECT_EQ(permission_answer(c.permission, true), c.own_page);
    // Any other page (a frame from elsewhere, a page the view was led to) is refused everything.
    EXPECT_EQ(permission_answer(c.permission, false), deny);
  }
}

// The first flag is the camera and the second the microphone; the two single-device lines would
// both fail if the order were swapped.
TEST(PermissionRules, TheQuestionNamesTheDevicesAskedFor) {
  EXPECT_EQ(media_question(true, false), "Allow ZOLT Quarn to use your camera?");
  EXPECT_EQ(media_question(false, true), "Allow ZOLT Quarn to use your microphone?");
  EXPECT_EQ(media_question(true, true), "Allow ZOLT Quarn to use your camera and microphone?");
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

TEST(UrlRules, WhatARequestToTheOwnOriginAsksFor) {
  using Query = std::map<std::string, std::string, std::less<>>;
  struct Case {
    const char* uri;
    // Two kinds of failure are kept apart: nullopt says the address is not on the program's
    // origin, while an empty path says it is, but its path cannot be used, as with an escaped NUL.
    std::optional<std::pair<std::string, Query>> target;
  } cases[] = {
      {"zolt-quarn://app/", std::pair{"/", Query{}}},
      {"zolt-quarn://app/assets/index-1a.js", std::pair{"/assets/index-1a.js", Query{}}},
      {"zolt-quarn://app/a%20b/%C3%A9.svg#top", std::pair{"/a b/\xc3\xa9.svg", Query{}}},
      {"zolt-quarn://app/__bridge/chunk?id=u%2F1%26x&next=2",
       std::pair{"/__bridge/chunk", Query{{"id", "u/1&x"}, {"next", "2"}}}},
      {"zolt-quarn://app/x?flag&=v&&a=b+c", std::pair{"/x", Query{{"flag", ""}, {"", "v"}, {"a", "b+c"}}}},
      {"zolt-quarn://app/x?bad=%00&ok=1", std::pair{"/x", Query{{"ok", "1"}}}},
      {"zolt-quarn://app/%00", std::pair{"", Query{}}},
      {"zolt-quarn://app", std::nullopt},
      {"zolt-quarn://app.example/", std::nullopt},
      {"https://app/", std::nullopt},
  };
  // The query is cut at "&" before escapes are decoded: "id=u%2F1%26x&next=2" gives two pairs, and
  // %26 becomes an "&" inside the value "u/1&x". In "flag&=v&&a=b+c" the empty piece between the
  // two "&" adds nothing, and "+" stays a plus sign. A fragment such as "#top" is dropped.
  for (const auto& c : cases) {
    const auto target = app_request_target(c.uri);
    ASSERT_EQ(target.has_value(), c.target.has_value()) << c.uri;
    if (!target) continue;
    EXPECT_EQ(target->path, c.target->first) << c.uri;
    EXPECT_EQ(target->query, c.target->second) << c.uri;
  }
}

// Both shells read the chunk endpoint's query with this rule, so an address that could mean two
// uploads, or none it can spell out, names no upload on either.
TEST(UrlRules, ARepeatedOrMalformedQueryValueIsNotRead) {
  using Query = std::map<std::string, std::string, std::less<>>;
  struct Case {
    const char* query;
    // The complete map expected, so a name that was given up must be absent, not present with an
    // empty value.
    Query read;
  } cases[] = {
      {"id=a&id=b", Query{}},
      {"id=a&next=2&id=a", Query{{"next", "2"}}},  // even the same value twice
      {"id=a&i%64=b", Query{}},                    // the same name, escaped
      {"id", Query{{"id", ""}}},                   // no "=": an empty value
      {"id&id=", Query{}},
      {"id=a%zz", Query{}},  // "%" and no two hexadecimal digits
      {"id=a%2", Query{}},
      {"id=a%", Query{}},
      {"id=%g0", Query{}},
      {"id=a%00", Query{}},                 // an escaped NUL
      {"id=a&id=b%zz", Query{}},            // a broken second value still repeats the name
      {"id=a&x%zz=1", Query{{"id", "a"}}},  // a name that does not decode stands for none
      {"id=%2f%2F%41", Query{{"id", "//A"}}},
      {"id=a=b", Query{{"id", "a=b"}}},
      {"id=a+b%20c", Query{{"id", "a+b c"}}},
  };
  for (const auto& c : cases) {
    const auto target = app_request_target(std::string("zolt-quarn://app/__bridge/chunk?") + c.query);
    ASSERT_TRUE(target) << c.query;
    // Names are compared once decoded: "i%64" is "id", so it clashes with the plain "id" and both
    // go. A value runs from the first "=" on, which keeps "a=b" whole.
    EXPECT_EQ(target->query, c.read) << c.query;
  }
}

TEST(UrlRules, APathWithABrokenEscapeIsNoPath) {
  for (const char* uri : {"zolt-quarn://app/a%zz.js", "zolt-quarn://app/a%2", "zolt-quarn://app/%"}) {
    const auto target = app_request_target(uri);
    // The origin is right, so a target still comes back. One bad escape costs the whole path:
    // "a%zz.js" gives "" and not a shortened "/a".
    ASSERT_TRUE(target) << uri;
    EXPECT_EQ(target->path, "") << uri;
  }
}

// Looks only at whether an address is let through; the text handed on is compared in
// WhatTheOpenerIsHanded. The scheme is matched without regard to case.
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

TEST(DebuggerEnvironment, ForgetsOnlyTheVariablesThatOpenThePageToADebugger) {
  struct Case {
    std::string_view name;
    bool forgotten;
  } cases[] = {
      {"WEBKIT_INSPECTOR_SERVER", true},
      {"WEBKIT_INSPECTOR_HTTP_SERVER", true},
      {"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", true},
      {"WEBVIEW2_PIPE_FOR_SCRIPT_DEBUGGER", true},
      {"WEBVIEW2_WAIT_FOR_SCRIPT_DEBUGGER", true},
      // Windows reads names without regard to case.
      {"webview2_additional_browser_arguments", true},
      {"Webkit_Inspector_Http_Server", true},
      // Near names, and the variables that choose the runtime, profile or channel, stay.
      {"WEBKIT_INSPECTOR_SERVER_", false},
      {"WEBKIT_INSPECTOR", false},
      {"XWEBKIT_INSPECTOR_SERVER", false},
      {"WEBKIT_DISABLE_COMPOSITING_MODE", false},
      {"WEBVIEW2_USER_DATA_FOLDER", false},
      {"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", false},
      {"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", false},
      {"", false},
  };
  // Whole names are matched, ignoring case. A prefix check would also drop
  // "WEBKIT_INSPECTOR_SERVER_", and a search inside the name would drop
  // "XWEBKIT_INSPECTOR_SERVER".
  for (const auto& c : cases) EXPECT_EQ(opens_page_to_debugger(c.name), c.forgotten) << c.name;
}

}  // namespace
}  // namespace quarn::shell

// The glue between WebView2's WebResourceRequested and the engine, against stand-ins for the SDK's
// request, response, deferral and environment objects.
#include <gtest/gtest.h>

#include <string>

#include "fake_webview2.h"
#include "shell/engine_base.h"
#include "shell/win32/app_requests.h"

namespace quarn::shell::win32 {
namespace {

using testing::FakeEnvironment;
using testing::FakeRequest;
using testing::FakeRequestArgs;
using testing::make;

// One request as the view would raise it. The order of the members matters: args is built from
// request, which must therefore exist first. Each case takes a fresh one, because the response and
// the deferral's count stay on args.
struct ViewRequest {
  ComPtr<FakeRequest> request = make<FakeRequest>();
  ComPtr<FakeRequestArgs> args = make<FakeRequestArgs>(request);
  ComPtr<FakeEnvironment> environment = make<FakeEnvironment>();

  std::unique_ptr<AppRequest> open() { return std::make_unique<AppRequest>(environment, args); }
};

TEST(AppRequest, ReadsMethodPathQueryAndKeyFromTheSdkRequest) {
  struct Case {
    const char* what;
    std::wstring method, uri;
    std::map<std::wstring, std::wstring> headers;
    std::string path;
    std::map<std::string, std::string, std::less<>> query;
    // nullopt means the header was not sent at all; an empty string means it was sent with no
    // value.
    std::optional<std::string> key;
  };
  const Case cases[] = {
      {"a page file", L"GET", L"zolt-quarn://app/assets/index.js", {}, "/assets/index.js", {}, std::nullopt},
      {"a chunk with its query, decoded, and the key",
       L"POST",
       L"zolt-quarn://app/__chunk?uploadId=u%2000&index=3&name=%C3%A9t%C3%A9",
       {{L"X-Quarn-Call-Key", L"k-123"}},
       "/__chunk",
       {{"uploadId", "u 00"}, {"index", "3"}, {"name", "\xC3\xA9t\xC3\xA9"}},
       "k-123"},
      {"the key header in another case", L"POST", L"zolt-quarn://app/x", {{L"x-quarn-call-key", L"k"}}, "/x", {}, "k"},
      {"an empty key is a key", L"POST", L"zolt-quarn://app/x", {{L"X-Quarn-Call-Key", L""}}, "/x", {}, ""},
      {"an address off the program's origin has no path",
       L"GET",
       L"https://elsewhere.example/assets/index.js",
       {},
       "",
       {},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewRequest exchange;
    exchange.request->method = c.method;
    exchange.request->uri = c.uri;
    exchange.request->headers = c.headers;
    // The AppRequest is gone after this line, so what read() returned must stand without it. The
    // page's address is passed in and comes back unchanged as page_uri.
    const WebRequest read = exchange.open()->read("zolt-quarn://app/");
    EXPECT_EQ(read.page_uri, "zolt-quarn://app/");
    EXPECT_EQ(read.method, narrow(c.method));
    EXPECT_EQ(read.path, c.path);
    EXPECT_EQ(read.query, c.query);
    EXPECT_EQ(read.call_key, c.key);
  }
}

TEST(AppRequest, AnswerHandsTheViewTheEnginesResponse) {
  struct Case {
    const char* what;
    WebResponse response;
    const wchar_t* reason;
    // Header lines are joined by "\n" with none at the end; a response without a policy gives the
    // Content-Type line alone.
    std::wstring headers;
  };
  // Bytes a text conversion would spoil: a NUL, invalid UTF-8, CR LF.
  const std::string binary("\x00\xff\xfe\r\nmp4", 8);
  const Case cases[] = {
      {"the page, with its policy",
       {200, "text/html; charset=utf-8", "<!doctype html><p>\xC3\xA9</p>", "default-src 'self'"},
       L"OK",
       L"Content-Type: text/html; charset=utf-8\nContent-Security-Policy: default-src 'self'"},
      {"bytes as they are",
       {200, "application/octet-stream", binary, std::nullopt},
       L"OK",
       L"Content-Type: application/octet-stream"},
      {"a missing file", {404, "text/plain", "", std::nullopt}, L"Not Found", L"Content-Type: text/plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewRequest exchange;
    exchange.open()->answer(c.response);
    const auto* given = exchange.args->response();
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->status, c.response.status);
    EXPECT_EQ(given->reason, c.reason);
    EXPECT_EQ(given->headers, c.headers);
    // The binary row's 8 bytes begin with a NUL, so passing the body on as a C string would leave
    // nothing of it.
    EXPECT_EQ(testing::read_all(given->content.Get()), c.response.body);
  }
}

// The view waits on each request until its deferral completes: exactly once, whether the engine
// answered or the request was dropped unanswered (the window closing, say).
TEST(AppRequest, TheViewStopsWaitingExactlyOnce) {
  for (const bool answered : {true, false}) {
    SCOPED_TRACE(answered ? "answered" : "dropped");
    ViewRequest exchange;
    auto request = exchange.open();
    EXPECT_EQ(exchange.args->deferral->completions, 0);
    // An answer must release the view at once, not when the request object is destroyed later.
    if (answered) {
      request->answer({200, "text/plain", "ok", std::nullopt});
      EXPECT_EQ(exchange.args->deferral->completions, 1);
    }
    // Destroying the request completes the deferral only if no answer did so before: the count
    // goes from 0 to 1 for a dropped request and stays at 1 for an answered one.
    request.reset();
    EXPECT_EQ(exchange.args->deferral->completions, 1);
    EXPECT_EQ(exchange.args->response() != nullptr, answered);
  }
}

TEST(AppRequest, BodyIsReadForwardUpToALittleOverTheLimit) {
  constexpr std::size_t kLimit = 100'000;
  struct Case {
    const char* what;
    std::size_t size;
  };
  const Case cases[] = {
      {"empty", 0}, {"small", 10}, {"exactly the limit", kLimit}, {"one over", kLimit + 1}, {"far over", 4 * kLimit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string body(c.size, '\0');
    // Since 7 is odd, the pattern runs through all 256 byte values before it repeats, so lost or
    // shifted bytes show up in the comparison.
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
    ViewRequest exchange;
    exchange.request->method = L"POST";
    // The view's stream need not seek: it is read forward from where it stands.
    exchange.request->content = testing::forward_stream(body);
    std::optional<std::string> read;
    // The callback has to run before read_body returns: the request is a temporary, and read is
    // checked on the next line.
    exchange.open()->read_body(kLimit, [&](std::optional<std::string> got) { read = std::move(got); });
    ASSERT_TRUE(read.has_value());
    if (c.size <= kLimit) {
      EXPECT_EQ(*read, body);
    } else {
      // Enough to see it is too long, never the whole of a runaway body.
      EXPECT_GT(read->size(), kLimit);
      // The slack is 131,072 bytes, so fewer than 231,072 may be read. The 400,000-byte body would
      // break that bound if it were read to its end.
      EXPECT_LT(read->size(), kLimit + 128 * 1024);
      // What was read must be the start of the body. With one byte over the limit, this and the
      // check above leave 100,001 as the only length that passes.
      EXPECT_EQ(*read, body.substr(0, read->size()));
    }
  }
}

// Keeps "no body" apart from "the body could not be read": the first is an empty string, the
// second nullopt.
TEST(AppRequest, BodyWithoutAStreamIsEmptyAndAFailedOneIsNone) {
  ViewRequest without;
  std::optional<std::string> read;
  without.open()->read_body(1000, [&](std::optional<std::string> got) { read = std::move(got); });
  EXPECT_EQ(read, std::string());

  ViewRequest failing;
  failing.request->content_result = E_FAIL;
  // Filled beforehand so that nullopt can only have come from the callback; a fresh optional would
  // look the same if the callback never ran.
  read = "not called";
  failing.open()->read_body(1000, [&](std::optional<std::string> got) { read = std::move(got); });
  EXPECT_EQ(read, std::nullopt);
}

}  // namespace
}  // namespace quarn::shell::win32

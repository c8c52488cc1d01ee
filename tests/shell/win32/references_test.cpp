// References of the COM objects the glue makes and hands over: each must end with the last pointer
// that holds it. A reference too many is an object that is never freed, and WebView2 holds on to
// nothing of ours longer than it must.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "fake_webview2.h"
#include "shell/win32/app_requests.h"
#include "shell/win32/com_callback.h"
#include "shell/win32/web_view_setup.h"

namespace quarn::shell::win32 {
namespace {

using testing::make;
using testing::references;

ComPtr<IUnknown> scheme_registration() {
  const auto options =
      query<ICoreWebView2EnvironmentOptions4>(environment_options(), IID_ICoreWebView2EnvironmentOptions4);
  UINT32 count = 0;
  ICoreWebView2CustomSchemeRegistration** schemes = nullptr;
  if (!options || FAILED(options->GetCustomSchemeRegistrations(&count, &schemes)) || count != 1) return nullptr;
  ComPtr<IUnknown> scheme = adopt(schemes[0]);
  CoTaskMemFree(schemes);
  return scheme;
}

ComPtr<IUnknown> message_handler() {
  return callback<ICoreWebView2WebMessageReceivedEventHandler, IID_ICoreWebView2WebMessageReceivedEventHandler>(
      [](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*) -> HRESULT { return S_OK; });
}

// The body stream of an answer, once the view has let go of the response it was in.
ComPtr<IUnknown> answered_body() {
  const auto request = make<testing::FakeRequest>();
  const auto args = make<testing::FakeRequestArgs>(request);
  AppRequest(make<testing::FakeEnvironment>(), args).answer({200, "text/plain", "body", std::nullopt});
  if (!args->response()) return nullptr;
  ComPtr<IUnknown> body = args->response()->content;
  args->given.Reset();
  return body;
}

TEST(References, EachObjectEndsWithItsLastHolder) {
  struct Case {
    const char* what;
    std::function<ComPtr<IUnknown>()> make;
  };
  const Case cases[] = {
      {"the environment's options", [] { return ComPtr<IUnknown>(environment_options()); }},
      {"the scheme registration handed out by the options", scheme_registration},
      {"a handler made by callback", message_handler},
      {"a response body handed to the view", answered_body},
      {"the tests' own stand-ins", [] { return ComPtr<IUnknown>(make<testing::FakeDeferral>()); }},
      {"the tests' body streams", [] { return ComPtr<IUnknown>(testing::memory_stream("bytes")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ComPtr<IUnknown> object = c.make();
    ASSERT_TRUE(object);
    EXPECT_EQ(references(object.Get()), 1u);
  }
}

// What a handler captures lives as long as the handler, and no longer.
TEST(References, AHandlersCapturesEndWithIt) {
  auto state = std::make_shared<int>(0);
  const std::weak_ptr<int> watch = state;
  auto handler = callback<ICoreWebView2WebMessageReceivedEventHandler, IID_ICoreWebView2WebMessageReceivedEventHandler>(
      [state = std::move(state)](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*) -> HRESULT {
        ++*state;
        return S_OK;
      });
  EXPECT_FALSE(watch.expired());
  handler.Reset();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace quarn::shell::win32

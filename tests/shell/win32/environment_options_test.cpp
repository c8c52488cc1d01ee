// The options the WebView2 environment is created with, read back as WebView2 reads them.
#include <gtest/gtest.h>

#include <regex>

#include "shell/app_config.h"
#include "shell/win32/com_callback.h"
#include "shell/win32/web_view_setup.h"
#include "shell/win32/wide_text.h"

namespace quarn::shell::win32 {
namespace {

TEST(EnvironmentOptions, RegisterTheProgramsSchemeAsASecureOriginWithAHost) {
  const auto options = environment_options();
  LPWSTR version = nullptr;
  ASSERT_EQ(options->get_TargetCompatibleBrowserVersion(&version), S_OK);
  EXPECT_TRUE(std::regex_match(take_co_string(version), std::regex(R"(\d+\.\d+\.\d+\.\d+)")));

  const auto with_schemes = query<ICoreWebView2EnvironmentOptions4>(options, IID_ICoreWebView2EnvironmentOptions4);
  ASSERT_TRUE(with_schemes);
  UINT32 count = 0;
  ICoreWebView2CustomSchemeRegistration** schemes = nullptr;
  ASSERT_EQ(with_schemes->GetCustomSchemeRegistrations(&count, &schemes), S_OK);
  ASSERT_EQ(count, 1u);
  const ComPtr<ICoreWebView2CustomSchemeRegistration> scheme = adopt(schemes[0]);
  CoTaskMemFree(schemes);

  LPWSTR name = nullptr;
  ASSERT_EQ(scheme->get_SchemeName(&name), S_OK);
  EXPECT_EQ(take_co_string(name), kAppScheme);
  // getUserMedia (the reaction camera) is only offered to a secure context.
  BOOL secure = FALSE;
  ASSERT_EQ(scheme->get_TreatAsSecure(&secure), S_OK);
  EXPECT_TRUE(secure);
  // "zolt-quarn://app/…": the host is what makes the origin one the page can name.
  BOOL authority = FALSE;
  ASSERT_EQ(scheme->get_HasAuthorityComponent(&authority), S_OK);
  EXPECT_TRUE(authority);
  // No other origin may reach the scheme.
  UINT32 allowed = 99;
  LPWSTR* origins = nullptr;
  ASSERT_EQ(scheme->GetAllowedOrigins(&allowed, &origins), S_OK);
  EXPECT_EQ(allowed, 0u);
  EXPECT_EQ(origins, nullptr);
}

}  // namespace
}  // namespace quarn::shell::win32

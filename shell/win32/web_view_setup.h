#pragma once
// The WebView2 environment: the runtime found through the SDK's loader, the profile folder under
// %LOCALAPPDATA%, and the program's own scheme registered as a secure origin.
#include <functional>
#include <string>

#include "shell/win32/webview2_sdk.h"

namespace quarn::shell::win32 {

// Where WebView2 can be installed from, for the message when it is missing.
inline constexpr const wchar_t* kRuntimeDownloadUrl = L"https://developer.microsoft.com/microsoft-edge/webview2/";

struct EnvironmentResult {
  ComPtr<ICoreWebView2Environment> environment;  // empty when none could be made
  HRESULT error = S_OK;
  bool runtime_missing = false;  // no WebView2 runtime (or loader) for this user
};

// The options the environment is created with: the defaults, the SDK's target runtime version,
// and the program's scheme.
ComPtr<ICoreWebView2EnvironmentOptions> environment_options();

// Starts creating the environment; `done` runs on the main thread, once.
void create_environment(std::function<void(EnvironmentResult)> done);

}  // namespace quarn::shell::win32

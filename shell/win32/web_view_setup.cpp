/*
 * Makes the WebView2 environment and reports the outcome through one callback. create_environment
 * clears debugger variables, loads the SDK's loader, then passes it the profile folder, an options
 * object and a completion handler. WebView2 reads the options and the scheme registration back
 * through their COM getters; the setters answer E_NOTIMPL, so the values stay as written here. A
 * failure to load, to start or to complete ends in the same EnvironmentResult, with a flag telling
 * a missing runtime from other errors.
 */
#include "shell/win32/web_view_setup.h"

#include <shlobj.h>

#include <cwchar>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/app_config.h"
#include "shell/debugger_environment.h"
#include "shell/win32/com_callback.h"
#include "shell/win32/com_object.h"
#include "shell/win32/wide_text.h"

// The runtime version the SDK was built against, which the build reads from the SDK's own
// WebView2EnvironmentOptions.h (that header needs WRL's implements.h, which mingw-w64 lacks).
#ifndef QUARN_WEBVIEW2_TARGET_VERSION
#error "QUARN_WEBVIEW2_TARGET_VERSION must name the SDK's target runtime version"
#endif

namespace quarn::shell::win32 {

namespace {

// The program's own scheme: secure (getUserMedia needs a secure context), with a host ("app").
class SchemeRegistration final
    : public ComObjectOf<ICoreWebView2CustomSchemeRegistration, IID_ICoreWebView2CustomSchemeRegistration> {
 public:
  HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) override { return give_co_string(widen(kAppScheme), name); }
  HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* secure) override { return flag(TRUE, secure); }
  HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL) override { return E_NOTIMPL; }
  // An empty list names no other origin that may request this scheme's URLs; pages of the scheme
  // itself need no entry. Both outputs are written, so the caller never reads uninitialised
  // values.
  HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override {
    if (!count || !origins) return E_POINTER;
    *count = 0;
    *origins = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32, LPCWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* authority) override { return flag(TRUE, authority); }
  HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL) override { return E_NOTIMPL; }

 private:
  static HRESULT flag(BOOL value, BOOL* out) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
  }
};

// The environment's options: the defaults, and the program's scheme.
class EnvironmentOptions final : public ComObject<ICoreWebView2EnvironmentOptions, ICoreWebView2EnvironmentOptions4> {
 public:
  // The one registration lives as long as the options; GetCustomSchemeRegistrations hands out this
  // same object at each call.
  EnvironmentOptions() : scheme_(adopt<ICoreWebView2CustomSchemeRegistration>(new SchemeRegistration())) {}

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return give_co_string(L"", value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return give_co_string(L"", value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return give_co_string(QUARN_WEBVIEW2_TARGET_VERSION, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (!allow) return E_POINTER;
    *allow = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(UINT32* count,
                                                         ICoreWebView2CustomSchemeRegistration*** schemes) override {
    // The array and the reference in it pass to the caller, who releases the element and frees the
    // array with CoTaskMemFree. There is room for exactly one pointer, matching the count of 1.
    if (!count || !schemes) return E_POINTER;
    *schemes = static_cast<ICoreWebView2CustomSchemeRegistration**>(CoTaskMemAlloc(sizeof(void*)));
    if (!*schemes) return E_OUTOFMEMORY;
    // The caller's reference is counted apart from the one scheme_ holds; without this, the
    // caller's Release would use up ours and leave scheme_ dangling.
    scheme_->AddRef();
    (*schemes)[0] = scheme_.Get();
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(UINT32, ICoreWebView2CustomSchemeRegistration**) override {
    return E_NOTIMPL;
  }

 private:
  // Each interface is a separate base with its own vtable pointer, so the cast must be to the
  // exact interface asked for before the pointer becomes void*. IUnknown is answered through the
  // same base each time, as COM compares objects by that pointer. Null means the interface is not
  // offered.
  void* as(REFIID iid) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions)) {
      return static_cast<ICoreWebView2EnvironmentOptions*>(this);
    }
    if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions4)) {
      return static_cast<ICoreWebView2EnvironmentOptions4*>(this);
    }
    return nullptr;
  }

  ComPtr<ICoreWebView2CustomSchemeRegistration> scheme_;
};

// %LOCALAPPDATA%\ZOLT Quarn\WebView2: the browser's own profile (storage, permission answers).
std::wstring profile_folder() {
  PWSTR local = nullptr;
  std::filesystem::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local))) folder = local;
  // Freed after a failed call too, as SHGetKnownFolderPath asks; a null pointer is ignored. The
  // path was copied into `folder` before this.
  CoTaskMemFree(local);
  // An empty result makes create_environment pass null, which leaves the choice of folder to
  // WebView2.
  if (folder.empty()) return {};
  return (folder / widen(kProductName) / L"WebView2").wstring();
}

using CreateEnvironment = decltype(&CreateCoreWebView2EnvironmentWithOptions);

// The SDK's loader, from the program's own folder only: a DLL of that name elsewhere on the search
// path is never the one to run.
CreateEnvironment load_loader() {
  // The module is not released on success: the function pointer returned below is valid only while
  // the DLL stays loaded.
  HMODULE loader = LoadLibraryExW(L"WebView2Loader.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  if (!loader) return nullptr;
  // The step through void* keeps g++ from warning about a cast between unlike function types.
  return reinterpret_cast<CreateEnvironment>(
      reinterpret_cast<void*>(GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions")));
}

// The runtime reads these variables when the environment is made (and its browser inherits the
// program's environment); no option of the environment's wins over them, so they must go first.
void forget_debugger_variables() {
  // Names are gathered first and variables removed only after the block is freed, so the walk does
  // not depend on an environment that is changing.
  std::vector<std::wstring> names;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    // NAME=value entries, one after another, ended by an empty one. Entries whose name starts with
    // "=" are the shell's per-drive folders.
    for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1) {
      // The search starts at the second character, so "=C:=C:\work" gives the name "=C:" instead
      // of an empty one, and "A=1" still gives "A".
      const wchar_t* equals = std::wcschr(entry + 1, L'=');
      if (equals) names.emplace_back(entry, equals);
    }
    FreeEnvironmentStringsW(block);
  }
  for (const std::wstring& name : names) {
    // A null value deletes the variable, for this process and the children it starts later, not
    // for the user's settings.
    if (opens_page_to_debugger(narrow(name))) SetEnvironmentVariableW(name.c_str(), nullptr);
  }
}

// Success codes match none of these, so a successful result that comes without an environment is
// not taken for a missing runtime.
bool means_no_runtime(HRESULT error) {
  return error == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || error == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) ||
         error == HRESULT_FROM_WIN32(ERROR_PRODUCT_UNINSTALLED);
}

}  // namespace

ComPtr<ICoreWebView2EnvironmentOptions> environment_options() {
  return adopt<ICoreWebView2EnvironmentOptions>(new EnvironmentOptions());
}

void create_environment(std::function<void(EnvironmentResult)> done) {
  forget_debugger_variables();
  const CreateEnvironment create = load_loader();
  if (!create) {
    // The loader's last error is read before any other call can overwrite it. `done` runs here
    // before create_environment returns.
    done({nullptr, HRESULT_FROM_WIN32(GetLastError()), true});
    return;
  }
  // Shared by the handler and the failure check at the end; whichever comes first empties it, so
  // `done` cannot run twice.
  auto once = std::make_shared<std::function<void(EnvironmentResult)>>(std::move(done));
  const ComPtr<ICoreWebView2EnvironmentOptions> options = environment_options();
  const auto handler = callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      [once](HRESULT result, ICoreWebView2Environment* environment) -> HRESULT {
        if (!*once) return S_OK;
        // Emptied before the call, so a second completion arriving while `done` runs finds nothing
        // to call.
        const auto finish = std::exchange(*once, nullptr);
        if (FAILED(result) || !environment) {
          finish({nullptr, FAILED(result) ? result : E_FAIL, means_no_runtime(result)});
        } else {
          finish({environment, S_OK, false});
        }
        return S_OK;
      });
  const std::wstring profile = profile_folder();
  // The null first argument selects the installed runtime, not a fixed-version folder.
  const HRESULT started = create(nullptr, profile.empty() ? nullptr : profile.c_str(), options.Get(), handler.Get());
  // If the handler has already reported, `*once` is empty and this failure is not reported again.
  if (FAILED(started) && *once) std::exchange(*once, nullptr)({nullptr, started, means_no_runtime(started)});
}

}  // namespace quarn::shell::win32

/*
 * Plays the WebView2 side of resource requests, context menus, permission requests and downloads,
 * so that tests can drive the shell's code without a browser. A test builds an arguments object
 * with make and passes it to the code under test, which reads it through the getters and answers
 * through the put methods or a deferral; the test then reads the fields. Resource requests take
 * one step more: FakeEnvironment builds the FakeResponse that put_Response stores. The objects are
 * reference counted, so the test and the code share one object and see each other's changes.
 */
#pragma once
// Stand-ins for the WebView2 objects the shell's glue talks to, built on the SDK's own interfaces:
// each keeps what it is given in public fields, for the tests to set up and to read back. Methods
// the glue never calls answer E_NOTIMPL.
#include <map>
#include <string>
#include <vector>

#include "shell/win32/com_object.h"
#include "shell/win32/webview2_sdk.h"
#include "shell/win32/wide_text.h"

namespace quarn::shell::win32::testing {

// A new object of type T, held by the pointer returned.
template <typename T, typename... Args>
ComPtr<T> make(Args&&... args) {
  // A new object already counts one reference, which adopt takes over without adding another. With
  // a second one, references would give 2 for an object with a single holder, and it would never
  // be freed.
  return adopt(new T(std::forward<Args>(args)...));
}

// How many references `object` has now.
ULONG references(IUnknown* object);

// A stream over a copy of `bytes`, as WebView2 hands a body over.
ComPtr<IStream> memory_stream(const std::string& bytes);
// The same, read forward only: the runtime's own body stream need not be able to seek.
ComPtr<IStream> forward_stream(const std::string& bytes);
// All of `stream` from its start.
std::string read_all(IStream* stream);

// Counts completions instead of ending a wait, so a test can tell a deferral never completed (0)
// from one completed once (1) or twice (2).
class FakeDeferral final : public ComObjectOf<ICoreWebView2Deferral, IID_ICoreWebView2Deferral> {
 public:
  HRESULT STDMETHODCALLTYPE Complete() override {
    ++completions;
    return S_OK;
  }
  int completions = 0;
};

// Request headers; names compare without regard to case, as HTTP's do.
class FakeRequestHeaders final
    : public ComObjectOf<ICoreWebView2HttpRequestHeaders, IID_ICoreWebView2HttpRequestHeaders> {
 public:
  explicit FakeRequestHeaders(std::map<std::wstring, std::wstring> headers) : headers_(std::move(headers)) {}
  // Answers ERROR_NOT_FOUND as an HRESULT when the name is absent; a header stored with an empty
  // value still counts as present.
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR, ICoreWebView2HttpHeadersCollectionIterator**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) override;
  HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator**) override { return E_NOTIMPL; }

 private:
  // Shared by GetHeader and Contains, so both match names by the same rule. Gives nullptr when
  // absent, otherwise a pointer into headers_, which nothing changes after construction.
  const std::wstring* find(LPCWSTR name) const;
  std::map<std::wstring, std::wstring> headers_;
};

// A request set up field by field: with only uri set, it is a GET with no headers and no body. The
// put methods refuse, so the code under test cannot replace what the test set.
class FakeRequest final : public ComObjectOf<ICoreWebView2WebResourceRequest, IID_ICoreWebView2WebResourceRequest> {
 public:
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override { return give_co_string(uri, value); }
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* value) override { return give_co_string(method, value); }
  HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR) override { return E_NOTIMPL; }
  // Three outcomes: a failing content_result is returned as it is, an empty content gives S_OK
  // with nullptr, and otherwise the stream goes out with a reference for the caller.
  HRESULT STDMETHODCALLTYPE get_Content(IStream** value) override;
  HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** value) override;

  std::wstring uri;
  std::wstring method = L"GET";
  std::map<std::wstring, std::wstring> headers;
  ComPtr<IStream> content;        // none: a request without a body
  HRESULT content_result = S_OK;  // what get_Content answers
};

// A response as the environment makes it, holding what it was made with.
class FakeResponse final : public ComObjectOf<ICoreWebView2WebResourceResponse, IID_ICoreWebView2WebResourceResponse> {
 public:
  HRESULT STDMETHODCALLTYPE get_Content(IStream** value) override;
  HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
  // The header text is not parsed into a collection; a test reads the headers field instead.
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* value) override {
    *value = status;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_StatusCode(int) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* value) override { return give_co_string(reason, value); }
  HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR) override { return E_NOTIMPL; }

  ComPtr<IStream> content;
  int status = 0;
  std::wstring reason;
  std::wstring headers;  // as given: "Name: value" lines, one to a line
};

// Serves as a factory for responses alone; creating a controller is refused, so no window or
// browser is involved.
class FakeEnvironment final : public ComObjectOf<ICoreWebView2Environment, IID_ICoreWebView2Environment> {
 public:
  HRESULT STDMETHODCALLTYPE
  CreateCoreWebView2Controller(HWND, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** response) override;
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler*,
                                                           EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) override { return E_NOTIMPL; }
};

// One resource request on its way through the shell: the code reads the request, may take the
// deferral, and leaves its response in given. Nothing here waits for the deferral, so a test
// checks given and completions itself.
class FakeRequestArgs final
    : public ComObjectOf<ICoreWebView2WebResourceRequestedEventArgs, IID_ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  // The test's pointer and this one share the request, so fields set after construction are still
  // seen. Inside the parentheses, request is the parameter and not the member.
  explicit FakeRequestArgs(ComPtr<FakeRequest> request) : request(std::move(request)) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** value) override;
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* value) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** value) override;
  HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT*) override { return E_NOTIMPL; }

  // What put_Response was given (only FakeEnvironment makes responses here); nullptr before.
  FakeResponse* response() const { return static_cast<FakeResponse*>(given.Get()); }

  ComPtr<FakeRequest> request;
  // Made along with the arguments, so a test can read completions even when GetDeferral was never
  // called; each call hands out this same object.
  ComPtr<FakeDeferral> deferral = make<FakeDeferral>();
  ComPtr<ICoreWebView2WebResourceResponse> given;
};

// A menu entry known by its name alone; the other methods refuse, so code under test has to choose
// entries by name.
class FakeMenuItem final : public ComObjectOf<ICoreWebView2ContextMenuItem, IID_ICoreWebView2ContextMenuItem> {
 public:
  explicit FakeMenuItem(std::wstring name) : name(std::move(name)) {}
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* value) override { return give_co_string(name, value); }
  HRESULT STDMETHODCALLTYPE get_Label(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CommandId(INT32*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ShortcutKeyDescription(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Icon(IStream**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsEnabled(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsEnabled(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsChecked(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsChecked(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Children(ICoreWebView2ContextMenuItemCollection**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_CustomItemSelected(ICoreWebView2CustomItemSelectedEventHandler*,
                                                   EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_CustomItemSelected(EventRegistrationToken) override { return E_NOTIMPL; }

  std::wstring name;
};

// The list that code under test prunes in place. Insertion is refused, so the names can only
// shrink from those given at the start.
class FakeMenuItems final
    : public ComObjectOf<ICoreWebView2ContextMenuItemCollection, IID_ICoreWebView2ContextMenuItemCollection> {
 public:
  explicit FakeMenuItems(const std::vector<std::wstring>& names);
  HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) override;
  HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem** value) override;
  HRESULT STDMETHODCALLTYPE RemoveValueAtIndex(UINT32 index) override;
  HRESULT STDMETHODCALLTYPE InsertValueAtIndex(UINT32, ICoreWebView2ContextMenuItem*) override { return E_NOTIMPL; }

  std::vector<std::wstring> names() const;

 private:
  // Holds a reference to each item; a caller that fetched an item can go on using it after it is
  // removed here.
  std::vector<ComPtr<FakeMenuItem>> items_;
};

// Answers whether the target is editable; the other getters refuse and leave their out value
// unwritten.
class FakeMenuTarget final : public ComObjectOf<ICoreWebView2ContextMenuTarget, IID_ICoreWebView2ContextMenuTarget> {
 public:
  explicit FakeMenuTarget(bool editable) : editable(editable) {}
  HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsEditable(BOOL* value) override {
    *value = editable ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsRequestedForMainFrame(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_PageUri(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_FrameUri(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_HasLinkUri(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_LinkUri(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_HasLinkText(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_LinkText(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_HasSourceUri(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_SourceUri(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_HasSelection(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_SelectionText(LPWSTR*) override { return E_NOTIMPL; }

  bool editable;
};

// Ties one target and one item list to a context menu event. The getters hand out the same objects
// each time, so a removal made through the collection shows in items->names().
class FakeMenuArgs final
    : public ComObjectOf<ICoreWebView2ContextMenuRequestedEventArgs, IID_ICoreWebView2ContextMenuRequestedEventArgs> {
 public:
  FakeMenuArgs(bool editable, const std::vector<std::wstring>& names)
      : target(make<FakeMenuTarget>(editable)), items(make<FakeMenuItems>(names)) {}
  HRESULT STDMETHODCALLTYPE get_MenuItems(ICoreWebView2ContextMenuItemCollection** value) override;
  HRESULT STDMETHODCALLTYPE get_ContextMenuTarget(ICoreWebView2ContextMenuTarget** value) override;
  HRESULT STDMETHODCALLTYPE get_Location(POINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_SelectedCommandId(INT32) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_SelectedCommandId(INT32*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    // Any nonzero BOOL counts as true and reads back as TRUE: 2 goes in, 1 comes out.
    handled = value != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
    *value = handled ? TRUE : FALSE;
    return S_OK;
  }
  // No deferral to be had here: the menu must be settled before the handler returns.
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }

  ComPtr<FakeMenuTarget> target;
  ComPtr<FakeMenuItems> items;
  bool handled = false;
};

// A permission request whose answer is left in state. put_State may be called more than once and
// the last value stands, which lets a handler refuse first and allow later, when the user has
// answered and before it completes the deferral.
class FakePermissionArgs final
    : public ComObjectOf<ICoreWebView2PermissionRequestedEventArgs, IID_ICoreWebView2PermissionRequestedEventArgs> {
 public:
  FakePermissionArgs(std::wstring uri, COREWEBVIEW2_PERMISSION_KIND kind) : uri(std::move(uri)), kind(kind) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override { return give_co_string(uri, value); }
  HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* value) override {
    *value = kind;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* value) override {
    *value = state;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE value) override {
    state = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** value) override;

  std::wstring uri;
  COREWEBVIEW2_PERMISSION_KIND kind;
  // Begins as neither allowed nor refused, so a test can tell a request left unanswered from one
  // refused.
  COREWEBVIEW2_PERMISSION_STATE state = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
  ComPtr<FakeDeferral> deferral = make<FakeDeferral>();
};

// Records whether a download was cancelled and marked as handled. The operation and the file path
// refuse, so code under test can stop a download or let it run, but not send it elsewhere.
class FakeDownloadArgs final
    : public ComObjectOf<ICoreWebView2DownloadStartingEventArgs, IID_ICoreWebView2DownloadStartingEventArgs> {
 public:
  HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override {
    *value = cancel;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancel = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
    *value = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }

  // Kept as BOOL, unlike the bool in FakeMenuArgs: the value put in reads back unchanged, 2 as 2.
  BOOL cancel = FALSE;
  BOOL handled = FALSE;
};

}  // namespace quarn::shell::win32::testing

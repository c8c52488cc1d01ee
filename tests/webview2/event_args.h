/*
 * Carries one browser event from the view to the program, and the program's decision back. The
 * view builds an argument object from a host message, passes it to the registered handlers and
 * then takes the decision from it. Simple decisions sit in flags that start as false and are read
 * through plain accessors once the handlers have returned. Requests and permissions can be decided
 * later, so their objects take a callback at construction, and the view calls `handled` after the
 * handlers. The objects are COM objects counted from one, and a holder keeps one alive by its
 * reference.
 */
#pragma once
// The event arguments and request objects the stand-in hands the program, holding what the host
// reported and what the program answered.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "object.h"

namespace quarn::webview2_standin {

// A deferral: the event's outcome counts once it is completed, exactly once, on the UI thread.
class Deferral final : public Object<StubICoreWebView2Deferral, IID_ICoreWebView2Deferral> {
 public:
  // What completion sets off comes in as a callback, so this class needs to know nothing of the
  // event it belongs to.
  explicit Deferral(std::function<void()> done) : Object("deferral"), done_(std::move(done)) {}
  HRESULT STDMETHODCALLTYPE Complete() override;

 protected:
  // Protected like the base's: code outside ends a deferral through Release, not with delete or by
  // leaving a scope.
  ~Deferral() override;

 private:
  std::function<void()> done_;
  // A count rather than a flag, which can tell no completion, one completion and one too many
  // apart.
  int completions_ = 0;
};

class RequestHeaders final : public Object<StubICoreWebView2HttpRequestHeaders, IID_ICoreWebView2HttpRequestHeaders> {
 public:
  explicit RequestHeaders(std::map<std::wstring, std::wstring> headers)
      : Object("request headers"), headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) override;

 private:
  const std::wstring* find(LPCWSTR name) const;
  // The map's own order is case-sensitive: `Range` and `range` would be two entries. A lookup that
  // is to ignore case, as HTTP does for header names, has to compare the keys itself.
  std::map<std::wstring, std::wstring> headers_;
};

class Request final : public Object<StubICoreWebView2WebResourceRequest, IID_ICoreWebView2WebResourceRequest> {
 public:
  Request(std::wstring method, std::wstring uri, std::map<std::wstring, std::wstring> headers, ComPtr<IStream> body)
      : Object("request"),
        method_(std::move(method)),
        uri_(std::move(uri)),
        headers_(std::move(headers)),
        body_(std::move(body)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_Content(IStream** value) override;
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** value) override;

 private:
  std::wstring method_, uri_;
  std::map<std::wstring, std::wstring> headers_;
  // Null when the host's message had no body string, which differs from a stream of no bytes. A
  // stream keeps its own read position, so two readers of the same one share it.
  ComPtr<IStream> body_;
};

// What the program answers a request with. The view's answer callback reads the fields directly,
// which is why they are public; the getters are the program's way to them.
class Response final : public Object<StubICoreWebView2WebResourceResponse, IID_ICoreWebView2WebResourceResponse> {
 public:
  Response(ComPtr<IStream> content, int status, std::wstring reason, std::wstring headers)
      : Object("response"),
        content(std::move(content)),
        status(status),
        reason(std::move(reason)),
        headers(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE get_Content(IStream** value) override;
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* value) override;
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* value) override;

  // May be null, which the view sends as an empty body. It is read when the answer goes out, not
  // when the response is made, so it must still be readable then.
  ComPtr<IStream> content;
  // The view sends status 0 to say that no response was put, so a real response needs another
  // number.
  int status;
  std::wstring reason, headers;
};

// WebResourceRequested: `answer` gets the response the program put, or none, once it counts.
class RequestArgs final
    : public Object<StubICoreWebView2WebResourceRequestedEventArgs, IID_ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  RequestArgs(ComPtr<Request> request, std::function<void(Response*)> answer)
      : Object("request event"), request_(std::move(request)), answer_(std::move(answer)) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** value) override;
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** value) override;
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* value) override;
  // Has to be called while the handlers run: the view calls `handled` straight after them, and
  // without a deferral the answer goes out then.
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** value) override;
  HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* value) override;
  // After the handlers: answers now unless a deferral holds the answer back.
  void handled();

 private:
  void finish();
  ComPtr<Request> request_;
  // Kept as the interface the program passes, while answer_ takes the concrete Response. Going
  // from one to the other holds only for objects made by the environment's
  // CreateWebResourceResponse.
  ComPtr<ICoreWebView2WebResourceResponse> response_;
  std::function<void(Response*)> answer_;
  bool deferred_ = false;
  bool finished_ = false;
};

class NavigationStartingArgs final
    : public Object<StubICoreWebView2NavigationStartingEventArgs, IID_ICoreWebView2NavigationStartingEventArgs> {
 public:
  NavigationStartingArgs(std::wstring uri, bool user, UINT64 id)
      : Object("navigation event"), uri_(std::move(uri)), user_(user), id_(id) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override;
  // Read by the view as soon as the handlers return. This event has no deferral, so a put_Cancel
  // made later changes nothing at the host.
  bool cancelled() const { return cancel_; }

 private:
  std::wstring uri_;
  bool user_;
  // The host's `navigation` number, which the completed event carries too, so a start can be
  // matched with its end. It is not the `id` that the decision is answered with.
  UINT64 id_;
  bool cancel_ = false;
};

class NavigationCompletedArgs final
    : public Object<StubICoreWebView2NavigationCompletedEventArgs, IID_ICoreWebView2NavigationCompletedEventArgs> {
 public:
  NavigationCompletedArgs(bool success, UINT64 id) : Object("navigation completed event"), success_(success), id_(id) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* value) override;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override;

 private:
  bool success_;
  UINT64 id_;
};

class MessageArgs final
    : public Object<StubICoreWebView2WebMessageReceivedEventArgs, IID_ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  MessageArgs(std::wstring source, std::wstring json, std::optional<std::wstring> text)
      : Object("message event"), source_(std::move(source)), json_(std::move(json)), text_(std::move(text)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override;

 private:
  std::wstring source_, json_;
  // Empty when the host sent no string, which is not the same as a string of length zero: a
  // message with text "" holds a value here, one with only JSON holds none.
  std::optional<std::wstring> text_;
};

class NewWindowArgs final
    : public Object<StubICoreWebView2NewWindowRequestedEventArgs, IID_ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  NewWindowArgs(std::wstring uri, bool user) : Object("new window event"), uri_(std::move(uri)), user_(user) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override;
  bool handled() const { return handled_; }

 private:
  std::wstring uri_;
  bool user_;
  // Stays false unless a handler claims the request, and the view records a fault when it is still
  // false afterwards.
  bool handled_ = false;
};

class ProcessFailedArgs final
    : public Object<StubICoreWebView2ProcessFailedEventArgs, IID_ICoreWebView2ProcessFailedEventArgs> {
 public:
  explicit ProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind) : Object("process failed event"), kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* value) override;

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

// The modifiers are not part of this object. The controller puts them into the thread's key state
// while the handlers run, so they can be read with GetKeyState only during the event.
class KeyArgs final
    : public Object<StubICoreWebView2AcceleratorKeyPressedEventArgs, IID_ICoreWebView2AcceleratorKeyPressedEventArgs> {
 public:
  KeyArgs(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT key) : Object("key event"), kind_(kind), key_(key) {}
  HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* value) override;
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* value) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override;
  bool handled() const { return handled_; }

 private:
  COREWEBVIEW2_KEY_EVENT_KIND kind_;
  UINT key_;
  bool handled_ = false;
};

class PermissionArgs final
    : public Object<StubICoreWebView2PermissionRequestedEventArgs, IID_ICoreWebView2PermissionRequestedEventArgs> {
 public:
  PermissionArgs(std::wstring uri, COREWEBVIEW2_PERMISSION_KIND kind,
                 std::function<void(COREWEBVIEW2_PERMISSION_STATE)> done)
      : Object("permission event"), uri_(std::move(uri)), kind_(kind), done_(std::move(done)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* value) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* value) override;
  HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE value) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** value) override;
  // After the handlers: the state counts now unless a deferral holds it back.
  void handled();

 private:
  void finish();
  std::wstring uri_;
  COREWEBVIEW2_PERMISSION_KIND kind_;
  // What the host is told if no handler decides.
  COREWEBVIEW2_PERMISSION_STATE state_ = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
  std::function<void(COREWEBVIEW2_PERMISSION_STATE)> done_;
  bool deferred_ = false;
};

class DownloadArgs final
    : public Object<StubICoreWebView2DownloadStartingEventArgs, IID_ICoreWebView2DownloadStartingEventArgs> {
 public:
  DownloadArgs() : Object("download event") {}
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override;
  bool cancelled() const { return cancel_; }
  bool handled() const { return handled_; }

 private:
  // Independent of handled_: the view sends both flags to the host, so a download can be
  // cancelled, handled, both or neither.
  bool cancel_ = false;
  bool handled_ = false;
};

}  // namespace quarn::webview2_standin

/*
 * Gives the program what the page's events carry and stores what it decides: a response, a
 * permission state, or a cancel or handled flag. Resource and permission requests can be put off:
 * GetDeferral makes a Deferral that holds the arguments, and completing it calls finish. Without a
 * deferral, handled calls finish instead. The stored outcome is passed on just once, so a decision
 * has to be put before that moment. Broken rules are recorded in Census.
 */
#include "event_args.h"

#include <cwchar>

#include "link.h"
#include "shell/win32/wide_text.h"

namespace quarn::webview2_standin {

using shell::win32::give_co_string;

namespace {

// Callers that pass a bool field name BOOL themselves: from a bool and a BOOL* the compiler would
// deduce two different types for T.
template <typename T>
HRESULT give(T value, T* out) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

}  // namespace

// Only the first call runs the callback. A second one raises the count to 2, records a fault and
// fails without touching the event again.
HRESULT Deferral::Complete() {
  Census::check_thread("ICoreWebView2Deferral::Complete");
  if (++completions_ > 1) {
    Census::fault("a deferral was completed more than once");
    return E_FAIL;
  }
  // The callback is moved out before it runs, so what it captured, such as the reference to the
  // arguments, goes when the call ends and not when the program releases the deferral.
  if (done_) std::exchange(done_, nullptr)();
  return S_OK;
}

Deferral::~Deferral() {
  // The event then never ends: the page waits on it for ever.
  if (completions_ == 0) Census::fault("a deferral was released without being completed");
}

// Names match whatever their case, so content-type finds Content-Type, and the first match in
// headers_ wins. The pointer leads into headers_ and is good only while this object lives.
const std::wstring* RequestHeaders::find(LPCWSTR name) const {
  for (const auto& [key, value] : headers_) {
    if (_wcsicmp(key.c_str(), name) == 0) return &value;
  }
  return nullptr;
}

// A null name is answered like a header that is not there.
HRESULT RequestHeaders::GetHeader(LPCWSTR name, LPWSTR* value) {
  Census::check_thread("ICoreWebView2HttpRequestHeaders::GetHeader");
  const std::wstring* found = name ? find(name) : nullptr;
  return found ? give_co_string(*found, value) : HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

HRESULT RequestHeaders::Contains(LPCWSTR name, BOOL* value) {
  Census::check_thread("ICoreWebView2HttpRequestHeaders::Contains");
  return give<BOOL>(name && find(name) ? TRUE : FALSE, value);
}

HRESULT Request::get_Uri(LPWSTR* value) {
  Census::check_thread("ICoreWebView2WebResourceRequest::get_Uri");
  return give_co_string(uri_, value);
}

HRESULT Request::get_Method(LPWSTR* value) {
  Census::check_thread("ICoreWebView2WebResourceRequest::get_Method");
  return give_co_string(method_, value);
}

// Each call hands out the same stream, so a second reader starts where the first one left the
// position.
HRESULT Request::get_Content(IStream** value) {
  Census::check_thread("ICoreWebView2WebResourceRequest::get_Content");
  return hand_out(body_.Get(), value);
}

HRESULT Request::get_Headers(ICoreWebView2HttpRequestHeaders** value) {
  Census::check_thread("ICoreWebView2WebResourceRequest::get_Headers");
  // Each call makes a new object from the stored headers; the local reference ends on return,
  // which leaves the program's own to keep it alive.
  const auto headers = make<RequestHeaders>(headers_);
  return hand_out(headers.Get(), value);
}

HRESULT Response::get_Content(IStream** value) { return hand_out(content.Get(), value); }
HRESULT Response::get_StatusCode(int* value) { return give(status, value); }
HRESULT Response::get_ReasonPhrase(LPWSTR* value) { return give_co_string(reason, value); }

HRESULT RequestArgs::get_Request(ICoreWebView2WebResourceRequest** value) {
  Census::check_thread("ICoreWebView2WebResourceRequestedEventArgs::get_Request");
  return hand_out(request_.Get(), value);
}

HRESULT RequestArgs::get_Response(ICoreWebView2WebResourceResponse** value) {
  Census::check_thread("ICoreWebView2WebResourceRequestedEventArgs::get_Response");
  return hand_out(response_.Get(), value);
}

// Until finish runs, a later response replaces the earlier one. After it, a response is still
// stored, but it is not sent: the fault is the only sign of it.
HRESULT RequestArgs::put_Response(ICoreWebView2WebResourceResponse* value) {
  Census::check_thread("ICoreWebView2WebResourceRequestedEventArgs::put_Response");
  if (finished_) Census::fault("a response was put after the request was answered");
  response_ = value;
  return S_OK;
}

HRESULT RequestArgs::GetDeferral(ICoreWebView2Deferral** value) {
  Census::check_thread("ICoreWebView2WebResourceRequestedEventArgs::GetDeferral");
  // This keeps handled from answering as soon as it is called; from here on the answer waits for a
  // deferral to be completed. With several deferrals, the first one completed sends it and the
  // others find finished_ set.
  deferred_ = true;
  // The deferral holds the arguments until it is completed: the answer goes out then.
  const auto deferral = make<Deferral>([held = ComPtr<RequestArgs>(this)] { held->finish(); });
  return hand_out(deferral.Get(), value);
}

HRESULT RequestArgs::get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* value) {
  return give(COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL, value);
}

// Does nothing once a deferral was taken, even if that deferral is already completed, since its
// completion has then sent the answer.
void RequestArgs::handled() {
  if (!deferred_) finish();
}

void RequestArgs::finish() {
  if (finished_) return;
  // Set before the answer goes out, so that a call that comes back here from answer_ returns at
  // once and does not answer twice.
  finished_ = true;
  // Only the environment makes responses, so a response put here is one of ours.
  auto* response = static_cast<Response*>(response_.Get());
  // The pointer is null when no response was put, so answer_ has to take that case. response_
  // still holds the object during the call.
  answer_(response);
  // Once the event is over, the body stream the program made is held by its response alone: a
  // reference more is a stream (the whole body) that is never freed.
  if (response && response->content) {
    // The check is put off so that the response can be released below first. The capture holds one
    // reference itself: AddRef makes 2 and Release gives 1 when nobody else has the stream, while
    // one reference left over gives 2 and is a fault.
    Link::later([body = response->content] {
      body->AddRef();
      if (body->Release() > 1) Census::fault("a response body stream outlived its response: it leaks");
    });
  }
  // The program may hold the arguments for longer than the event; letting go here keeps them from
  // holding the response and the request as well.
  response_.Reset();
  request_.Reset();
}

HRESULT NavigationStartingArgs::get_Uri(LPWSTR* value) { return give_co_string(uri_, value); }
HRESULT NavigationStartingArgs::get_IsUserInitiated(BOOL* value) { return give<BOOL>(user_, value); }
HRESULT NavigationStartingArgs::get_IsRedirected(BOOL* value) { return give<BOOL>(FALSE, value); }
HRESULT NavigationStartingArgs::get_Cancel(BOOL* value) { return give<BOOL>(cancel_, value); }
HRESULT NavigationStartingArgs::put_Cancel(BOOL value) {
  Census::check_thread("ICoreWebView2NavigationStartingEventArgs::put_Cancel");
  // Only records the choice, and any value but 0 means cancel; a later call with FALSE takes it
  // back.
  cancel_ = value != FALSE;
  return S_OK;
}
HRESULT NavigationStartingArgs::get_NavigationId(UINT64* value) { return give(id_, value); }

HRESULT NavigationCompletedArgs::get_IsSuccess(BOOL* value) { return give<BOOL>(success_, value); }
// A failed navigation is given as cancelled whatever ended it, and a successful one has the status
// UNKNOWN.
HRESULT NavigationCompletedArgs::get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* value) {
  return give(success_ ? COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN : COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED,
              value);
}
HRESULT NavigationCompletedArgs::get_NavigationId(UINT64* value) { return give(id_, value); }

HRESULT MessageArgs::get_Source(LPWSTR* value) { return give_co_string(source_, value); }
HRESULT MessageArgs::get_WebMessageAsJson(LPWSTR* value) { return give_co_string(json_, value); }
HRESULT MessageArgs::TryGetWebMessageAsString(LPWSTR* value) {
  if (!text_) {
    // Cleared so that a caller that frees the text without looking at the result does not free a
    // stray pointer. The message can still be read through get_WebMessageAsJson.
    if (value) *value = nullptr;
    return E_INVALIDARG;  // what WebView2 answers for a message that is not a string
  }
  return give_co_string(*text_, value);
}

HRESULT NewWindowArgs::get_Uri(LPWSTR* value) { return give_co_string(uri_, value); }
HRESULT NewWindowArgs::put_Handled(BOOL value) {
  handled_ = value != FALSE;
  return S_OK;
}
HRESULT NewWindowArgs::get_Handled(BOOL* value) { return give<BOOL>(handled_, value); }
HRESULT NewWindowArgs::get_IsUserInitiated(BOOL* value) { return give<BOOL>(user_, value); }

HRESULT ProcessFailedArgs::get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* value) { return give(kind_, value); }

HRESULT KeyArgs::get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* value) { return give(kind_, value); }
HRESULT KeyArgs::get_VirtualKey(UINT* value) { return give(key_, value); }
HRESULT KeyArgs::get_Handled(BOOL* value) { return give<BOOL>(handled_, value); }
HRESULT KeyArgs::put_Handled(BOOL value) {
  // Any value but 0 is stored as true, so 2 put here reads back as 1.
  handled_ = value != FALSE;
  return S_OK;
}

HRESULT PermissionArgs::get_Uri(LPWSTR* value) { return give_co_string(uri_, value); }
HRESULT PermissionArgs::get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* value) { return give(kind_, value); }
HRESULT PermissionArgs::get_IsUserInitiated(BOOL* value) { return give<BOOL>(TRUE, value); }
HRESULT PermissionArgs::get_State(COREWEBVIEW2_PERMISSION_STATE* value) { return give(state_, value); }
HRESULT PermissionArgs::put_State(COREWEBVIEW2_PERMISSION_STATE value) {
  Census::check_thread("ICoreWebView2PermissionRequestedEventArgs::put_State");
  // Only stored here: finish passes on the state that stands when it runs, so the last one put
  // before then counts.
  state_ = value;
  return S_OK;
}
HRESULT PermissionArgs::GetDeferral(ICoreWebView2Deferral** value) {
  Census::check_thread("ICoreWebView2PermissionRequestedEventArgs::GetDeferral");
  deferred_ = true;
  // The deferral holds the arguments, but they do not hold the deferral, so the two form no cycle
  // that would keep both alive.
  const auto deferral = make<Deferral>([held = ComPtr<PermissionArgs>(this)] { held->finish(); });
  return hand_out(deferral.Get(), value);
}
void PermissionArgs::handled() {
  if (!deferred_) finish();
}
void PermissionArgs::finish() {
  // Emptying done_ also marks the request as finished: a second deferral completed later finds
  // nothing to call, and a state put after this goes nowhere.
  if (done_) std::exchange(done_, nullptr)(state_);
}

HRESULT DownloadArgs::get_Cancel(BOOL* value) { return give<BOOL>(cancel_, value); }
HRESULT DownloadArgs::put_Cancel(BOOL value) {
  Census::check_thread("ICoreWebView2DownloadStartingEventArgs::put_Cancel");
  // The call itself stops no download; it leaves the choice to be read through cancel_.
  cancel_ = value != FALSE;
  return S_OK;
}
HRESULT DownloadArgs::get_Handled(BOOL* value) { return give<BOOL>(handled_, value); }
HRESULT DownloadArgs::put_Handled(BOOL value) {
  handled_ = value != FALSE;
  return S_OK;
}

}  // namespace quarn::webview2_standin

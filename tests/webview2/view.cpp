// The stand-in's environment, controller, view, settings and profile, and the loader's one export.
// What the program asks of the view goes to the host as a message; what the host reports comes back
// as the view's events, raised on the UI thread.
#include "context_menu.h"
#include "event_args.h"
#include "link.h"
#include "shell/win32/wide_text.h"

#include <shlwapi.h>
#include <wincrypt.h>

#include <map>
#include <string>

namespace quarn::webview2_standin {

namespace {

using shell::win32::give_co_string;
using shell::win32::narrow;
using shell::win32::widen;

// Asks for the size first, then converts. The first size counts the terminating null and the
// second does not, so the last resize cuts it off: "abc" asks for 5, is written as "YWJj" and ends
// at 4. Empty input returns before either call.
std::string base64(const std::string& bytes) {
  if (bytes.empty()) return {};
  DWORD size = 0;
  const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
  // Without the NOCRLF flag the encoder would put line breaks into the text.
  const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  CryptBinaryToStringA(data, static_cast<DWORD>(bytes.size()), flags, nullptr, &size);
  std::string text(size, '\0');
  CryptBinaryToStringA(data, static_cast<DWORD>(bytes.size()), flags, text.data(), &size);
  text.resize(size);
  return text;
}

// The same two calls in the other direction. Decoded bytes have no terminator, so "YWJj" asks for
// 3 and gives 3, and zero bytes inside the data are kept because the length is carried along.
std::string unbase64(const std::string& text) {
  DWORD size = 0;
  CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, nullptr, &size, nullptr,
                       nullptr);
  std::string bytes(size, '\0');
  CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                       reinterpret_cast<BYTE*>(bytes.data()), &size, nullptr, nullptr);
  bytes.resize(size);
  return bytes;
}

// The whole of a stream the program handed over, read forward from where it stands.
std::string read_stream(IStream* stream) {
  std::string bytes;
  if (!stream) return bytes;
  char piece[64 * 1024];
  for (;;) {
    ULONG got = 0;
    const HRESULT result = stream->Read(piece, sizeof piece, &got);
    // Appended before the result is looked at, because the last piece may come together with
    // S_FALSE. A body of 100000 bytes arrives as 65536 and then 34464.
    bytes.append(piece, got);
    // Streams differ in how they report their end: some return S_FALSE on a short read, others
    // S_OK with no bytes. A failure also ends the loop and leaves what was read so far.
    if (FAILED(result) || result == S_FALSE || got == 0) return bytes;
  }
}

// The response headers as the SDK takes them: "Name: value" lines delimited by newlines.
Json parse_headers(const std::wstring& text) {
  Json headers = Json::object();
  const std::string lines = narrow(text);
  if (lines.find('\r') != std::string::npos) Census::fault("response headers carry a CR: they are one to a line");
  std::size_t from = 0;
  // A last line without a newline still counts: for "A: 1\nB: 2", of size 9, from goes 0, 5, 10
  // and the loop ends after both headers.
  while (from <= lines.size()) {
    std::size_t end = lines.find('\n', from);
    if (end == std::string::npos) end = lines.size();
    std::string line = lines.substr(from, end - from);
    // The CR has been recorded as a fault above; it is cut off here so that it does not end up in
    // the header's value as well.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only the first colon divides, so "Location: a:b" gives the value "a:b". A line without a
    // colon adds nothing.
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      // For a value of nothing but spaces the search gives npos, and erase then removes the lot,
      // leaving an empty value.
      value.erase(0, value.find_first_not_of(' '));
      // A name that comes twice keeps its last value, since a JSON object holds one per key.
      headers[line.substr(0, colon)] = value;
    }
    from = end + 1;
  }
  return headers;
}

// Keeps no values: a setter passes its value on to the host. What is not overridden here, the
// getters included, answers E_NOTIMPL from the stub.
class Settings final : public Object<StubICoreWebView2Settings3, IID_ICoreWebView2Settings, IID_ICoreWebView2Settings2,
                                     IID_ICoreWebView2Settings3> {
 public:
  Settings() : Object("settings") {}
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) override { return set("devTools", value); }
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL value) override { return set("statusBar", value); }
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL value) override { return set("zoomControl", value); }
  HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL value) override {
    return set("browserKeys", value);
  }

 private:
  static HRESULT set(const char* name, BOOL value) {
    Census::check_thread("ICoreWebView2Settings::put_");
    // BOOL is an int, and the comparison makes it a JSON true or false: a value of 2 goes out as
    // true.
    Link::send({{"op", "setting"}, {"name", name}, {"value", value != FALSE}});
    return S_OK;
  }
};

class Profile final : public Object<StubICoreWebView2Profile, IID_ICoreWebView2Profile> {
 public:
  Profile() : Object("profile") {}
  HRESULT STDMETHODCALLTYPE put_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME value) override {
    Census::check_thread("ICoreWebView2Profile::put_PreferredColorScheme");
    Link::send({{"op", "colorScheme"}, {"value", static_cast<int>(value)}});
    return S_OK;
  }
};

// Declared early because current is needed before the class can be complete.
class Environment;
// The environment the events go to: the one the loader made, while the program holds it.
Environment* current = nullptr;

// The program's calls go out through op, and the host's reports come in through on_event. Both
// look at closed_ first, so after close neither direction does anything. Source and title are
// copies of what the host last reported, which lets their getters answer without asking the host.
class View final : public Object<StubICoreWebView2_13, IID_ICoreWebView2, IID_ICoreWebView2_2, IID_ICoreWebView2_3,
                                 IID_ICoreWebView2_4, IID_ICoreWebView2_5, IID_ICoreWebView2_6, IID_ICoreWebView2_7,
                                 IID_ICoreWebView2_8, IID_ICoreWebView2_9, IID_ICoreWebView2_10, IID_ICoreWebView2_11,
                                 IID_ICoreWebView2_12, IID_ICoreWebView2_13> {
 public:
  explicit View(HWND parent) : Object("view"), parent_(parent) {}

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** value) override {
    Census::check_thread("ICoreWebView2::get_Settings");
    // The same object goes out on repeated calls, with one more reference for the caller to
    // release.
    return hand_out(settings_.Get(), value);
  }
  HRESULT STDMETHODCALLTYPE get_Profile(ICoreWebView2Profile** value) override {
    Census::check_thread("ICoreWebView2_13::get_Profile");
    return hand_out(profile_.Get(), value);
  }
  // The last address the host reported. Navigate does not touch it, so until a `source` event
  // comes this still gives the old one, or about:blank at the start.
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override {
    Census::check_thread("ICoreWebView2::get_Source");
    return give_co_string(source_, value);
  }
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* value) override {
    Census::check_thread("ICoreWebView2::get_DocumentTitle");
    return give_co_string(title_, value);
  }
  // S_OK means that the message was passed to the link, not that the page loaded: Link::send
  // reports nothing back. How the navigation goes is told by later events.
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    return op("Navigate", {{"op", "navigate"}, {"uri", text(uri)}});
  }
  HRESULT STDMETHODCALLTYPE Reload() override { return op("Reload", {{"op", "reload"}}); }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR message) override {
    return op("PostWebMessageAsString", {{"op", "post"}, {"text", text(message)}});
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) override {
    const HRESULT sent = op("AddScriptToExecuteOnDocumentCreated", {{"op", "addScript"}, {"script", text(script)}});
    if (done) {
      // Run from the message loop rather than from here, so the caller has its return value before
      // its handler is called. The captured pointer keeps the handler alive until then.
      Link::later([held = ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(done)] {
        held->Invoke(S_OK, L"script");
      });
    }
    return sent;
  }
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* done) override {
    // Counted from 1 across all views, so an `executed` event without an id, which is read as 0,
    // finds no handler.
    static int next = 0;
    const int id = ++next;
    // Without a handler the script is still sent, and its result is dropped when it comes.
    if (done) scripts_[id] = done;
    return op("ExecuteScript", {{"op", "execute"}, {"id", id}, {"script", text(script)}});
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                          COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override {
    // Matching addresses against the filter is left to the host: the view keeps no list and raises
    // whatever request event it is sent.
    return op("AddWebResourceRequestedFilter",
              {{"op", "filter"}, {"uri", text(uri)}, {"context", static_cast<int>(context)}});
  }

  // The add_ and remove_ pairs below leave the thread check, the token and the list to Handlers.
  // Tokens are numbered for each handler type, so the first handlers of two different events both
  // get 1. A token therefore has to go back to the remove_ of its own event; one that is not found
  // there is ignored with S_OK.
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                     EventRegistrationToken* token) override {
    return requested_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken token) override {
    return requested_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                   EventRegistrationToken* token) override {
    return messages_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override {
    return messages_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                   EventRegistrationToken* token) override {
    return starting_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) override {
    return starting_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                    EventRegistrationToken* token) override {
    return completed_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) override {
    return completed_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                   EventRegistrationToken* token) override {
    return new_window_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) override {
    return new_window_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler* handler,
                                                     EventRegistrationToken* token) override {
    return title_changed_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken token) override {
    return title_changed_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                              EventRegistrationToken* token) override {
    return process_failed_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken token) override {
    return process_failed_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler,
                                                    EventRegistrationToken* token) override {
    return permissions_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) override {
    return permissions_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* handler,
                                                 EventRegistrationToken* token) override {
    return downloads_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventRegistrationToken token) override {
    return downloads_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE add_ContextMenuRequested(ICoreWebView2ContextMenuRequestedEventHandler* handler,
                                                     EventRegistrationToken* token) override {
    return menus_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_ContextMenuRequested(EventRegistrationToken token) override {
    return menus_.remove(token);
  }

  // An event the host reported, raised as WebView2 raises it.
  void on_event(const Json& event);
  // The controller closed: the view lets go of every handler, as WebView2 does.
  void close() {
    // Set before the handlers go: releasing one can run the program's destructors, and a call they
    // make back into op is then refused.
    closed_ = true;
    // clear expects to hold the last reference to a handler and records a fault if the program
    // still has one.
    requested_.clear();
    messages_.clear();
    starting_.clear();
    completed_.clear();
    new_window_.clear();
    title_changed_.clear();
    process_failed_.clear();
    permissions_.clear();
    downloads_.clear();
    menus_.clear();
    // Scripts still waiting are dropped without their handlers being called, and without the leak
    // check the event lists make.
    scripts_.clear();
  }

 private:
  // A null pointer becomes an empty string, so the message field is a string in either case.
  static std::string text(LPCWSTR value) { return value ? narrow(value) : std::string(); }
  HRESULT op(const char* call, const Json& message) {
    // Checked before the closed state, so a call from the wrong thread is noticed on a closed view
    // too. The name in call is used for nothing else.
    Census::check_thread(call);
    if (closed_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    Link::send(message);
    return S_OK;
  }
  void raise_request(const Json& event);
  void raise_context_menu(const Json& event);

  ComPtr<Settings> settings_ = make<Settings>();
  ComPtr<Profile> profile_ = make<Profile>();
  // Used only to read the window's title after a title event.
  HWND parent_;
  std::wstring source_ = L"about:blank";
  std::wstring title_;
  bool closed_ = false;
  // Handlers waiting for a script's result, by the id sent with the script. An entry goes when the
  // result arrives or the view closes.
  std::map<int, ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>> scripts_;
  Handlers<ICoreWebView2WebResourceRequestedEventHandler> requested_;
  Handlers<ICoreWebView2WebMessageReceivedEventHandler> messages_;
  Handlers<ICoreWebView2NavigationStartingEventHandler> starting_;
  Handlers<ICoreWebView2NavigationCompletedEventHandler> completed_;
  Handlers<ICoreWebView2NewWindowRequestedEventHandler> new_window_;
  Handlers<ICoreWebView2DocumentTitleChangedEventHandler> title_changed_;
  Handlers<ICoreWebView2ProcessFailedEventHandler> process_failed_;
  Handlers<ICoreWebView2PermissionRequestedEventHandler> permissions_;
  Handlers<ICoreWebView2DownloadStartingEventHandler> downloads_;
  Handlers<ICoreWebView2ContextMenuRequestedEventHandler> menus_;
};

void View::raise_request(const Json& event) {
  std::map<std::wstring, std::wstring> headers;
  if (const auto given = event.find("headers"); given != event.end() && given->is_object()) {
    for (auto at = given->begin(); at != given->end(); ++at) {
      // Values that are not strings are left out, because get would throw on them.
      if (at->is_string()) headers[widen(at.key())] = widen(at->get<std::string>());
    }
  }
  ComPtr<IStream> body;
  // Without a body string the stream stays null; with an empty one the request gets a stream of no
  // bytes.
  if (event.contains("body") && event["body"].is_string()) {
    // Need not outlive this block: SHCreateMemStream copies the bytes into the stream it makes.
    const std::string bytes = unbase64(event["body"].get<std::string>());
    body = shell::win32::adopt(
        SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
  }
  const auto request =
      make<Request>(widen(event.value("method", "GET")), widen(event.value("uri", "")), std::move(headers), body);
  const int id = event.value("id", 0);
  // Captures the id by value, since a deferral can bring the answer after the message, and with it
  // event, has been freed.
  const auto args = make<RequestArgs>(request, [id](Response* response) {
    Census::check_thread("the answer to WebResourceRequested");
    if (!response) {
      // Status 0 tells the host that no response was put. It is sent all the same, so the host
      // hears about this id either way.
      Link::send({{"op", "answer"}, {"id", id}, {"status", 0}});
      return;
    }
    // The response is taken apart only now. Its stream is read to the end on the UI thread and the
    // whole body goes out in one message, so the stream cannot be read again from its start
    // without a seek.
    Link::send({{"op", "answer"},
                {"id", id},
                {"status", response->status},
                {"reason", narrow(response->reason)},
                {"headers", parse_headers(response->headers)},
                {"body", base64(read_stream(response->content.Get()))}});
  });
  requested_.raise(this, args.Get());
  // Must follow raise: before it the handlers have had no chance to put a response or take a
  // deferral.
  args->handled();
}

void View::raise_context_menu(const Json& event) {
  const auto args = make<ContextMenuArgs>(event);
  menus_.raise(this, args.Get());
  // Sent whether or not a handler is registered, with what the arguments say once the handlers
  // have returned.
  Link::send({{"op", "contextMenuShown"}, {"id", event.value("id", 0)}, {"shown", args->shown()}});
}

void View::on_event(const Json& event) {
  if (closed_) return;
  // The default stands in for a missing field only; a field of the wrong type makes value throw.
  // Fields that may be of another type, such as `body` and `text`, are therefore tested with
  // is_string first. A kind not listed below is ignored.
  const std::string kind = event.value("ev", "");
  if (kind == "request") {
    raise_request(event);
  } else if (kind == "navigationStarting") {
    // value returns the type of its default, so 0ULL reads the navigation number in 64 bits, where
    // a plain 0 would cut it to an int.
    const auto args = make<NavigationStartingArgs>(widen(event.value("uri", "")), event.value("user", false),
                                                   event.value("navigation", 0ULL));
    starting_.raise(this, args.Get());
    // Answered under `id`, not under the navigation number. With no handler registered, cancel is
    // false and the navigation is let through.
    Link::send({{"op", "navigationDecision"}, {"id", event.value("id", 0)}, {"cancel", args->cancelled()}});
  } else if (kind == "source") {
    // Raises no event; it only renews what get_Source answers.
    source_ = widen(event.value("uri", ""));
  } else if (kind == "navigationCompleted") {
    const auto args = make<NavigationCompletedArgs>(event.value("success", true), event.value("navigation", 0ULL));
    completed_.raise(this, args.Get());
  } else if (kind == "message") {
    std::optional<std::wstring> text;
    // Left empty when the page's message was not a string, so the arguments can tell that case
    // from an empty text.
    if (event.contains("text") && event["text"].is_string()) text = widen(event["text"].get<std::string>());
    const auto args = make<MessageArgs>(widen(event.value("source", "")), widen(event.value("json", "null")), text);
    messages_.raise(this, args.Get());
  } else if (kind == "newWindow") {
    const auto args = make<NewWindowArgs>(widen(event.value("uri", "")), event.value("user", true));
    new_window_.raise(this, args.Get());
    // No decision goes back to the host for this event; an unhandled request shows only as a fault
    // in the census.
    if (!args->handled()) Census::fault("a new-window request was left unhandled: WebView2 would open a window");
  } else if (kind == "title") {
    // Stored before the event is raised, because a handler gets no title with the event and has to
    // ask get_DocumentTitle for it.
    title_ = widen(event.value("title", ""));
    title_changed_.raise(this, static_cast<IUnknown*>(nullptr));
    // What the window shows now: the program's own window, the view's parent.
    wchar_t shown[512] = L"";
    // Read after the handlers, so a title they have just set on the window is the one reported. Up
    // to 511 characters fit; without a parent the text stays empty.
    if (parent_) GetWindowTextW(parent_, shown, 512);
    Link::send({{"op", "windowTitle"}, {"title", narrow(shown)}});
  } else if (kind == "processFailed") {
    const auto args = make<ProcessFailedArgs>(static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(event.value("kind", 1)));
    process_failed_.raise(this, args.Get());
  } else if (kind == "permission") {
    // Copied out of the event because the answer may come later, when a deferral is completed and
    // the event is gone.
    const int id = event.value("id", 0);
    const auto args = make<PermissionArgs>(widen(event.value("uri", "")),
                                           static_cast<COREWEBVIEW2_PERMISSION_KIND>(event.value("kind", 0)),
                                           [id](COREWEBVIEW2_PERMISSION_STATE state) {
                                             Link::send({{"op", "permissionAnswer"}, {"id", id}, {"state", state}});
                                           });
    permissions_.raise(this, args.Get());
    // As with requests, this comes after raise, or the default state would be sent before a
    // handler could choose one.
    args->handled();
  } else if (kind == "download") {
    const auto args = make<DownloadArgs>();
    downloads_.raise(this, args.Get());
    Link::send({{"op", "downloadDecision"},
                {"id", event.value("id", 0)},
                {"cancel", args->cancelled()},
                {"handled", args->handled()}});
  } else if (kind == "contextMenu") {
    raise_context_menu(event);
  } else if (kind == "executed") {
    const auto found = scripts_.find(event.value("id", 0));
    // Reached when the script was sent without a handler or its result has already been delivered.
    if (found == scripts_.end()) return;
    // Taken out of the map before the call: the handler may close the view, which clears scripts_
    // and would end the entry, and perhaps the handler, while it runs.
    const auto done = found->second;
    scripts_.erase(found);
    // The text lives only until Invoke returns, so a handler that wants to keep the result has to
    // copy it.
    done->Invoke(S_OK, widen(event.value("result", "null")).c_str());
  }
}

// Owns the view and stands between it and the environment: key events are raised here, and other
// events are passed on. Bounds and zoom are remembered as the program last set them, and the
// getters answer from that.
class Controller final : public Object<StubICoreWebView2Controller, IID_ICoreWebView2Controller> {
 public:
  explicit Controller(HWND parent) : Object("controller"), parent_(parent) {}

  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** value) override {
    Census::check_thread("ICoreWebView2Controller::get_CoreWebView2");
    return hand_out(view_.Get(), value);
  }
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* value) override {
    if (!value) return E_POINTER;
    *value = bounds_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT value) override {
    Census::check_thread("ICoreWebView2Controller::put_Bounds");
    bounds_ = value;
    // Only the size is sent, not the position: a rectangle from (10, 20) to (810, 620) goes out as
    // 800 by 600.
    Link::send({{"op", "bounds"}, {"width", value.right - value.left}, {"height", value.bottom - value.top}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* value) override {
    Census::check_thread("ICoreWebView2Controller::get_ZoomFactor");
    if (!value) return E_POINTER;
    *value = zoom_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double value) override {
    Census::check_thread("ICoreWebView2Controller::put_ZoomFactor");
    zoom_ = value;
    Link::send({{"op", "zoom"}, {"factor", value}});
    return S_OK;
  }
  // Accepted with no effect: the host is not told and the reason is not looked at.
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) override {
    Census::check_thread("ICoreWebView2Controller::MoveFocus");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* value) override {
    if (!value) return E_POINTER;
    *value = parent_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                                      EventRegistrationToken* token) override {
    return keys_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) override {
    return keys_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    Census::check_thread("ICoreWebView2Controller::Close");
    // A second call succeeds without doing anything, so the host gets one `close` message.
    if (closed_) return S_OK;
    closed_ = true;
    keys_.clear();
    // The controller's reference to the view stays, so get_CoreWebView2 still works afterwards,
    // but calls that go through the view's op then fail.
    view_->close();
    Link::send({{"op", "close"}});
    return S_OK;
  }

  void on_event(const Json& event) {
    if (closed_) return;
    // The accelerator key event belongs to the controller in WebView2's interfaces, not to the
    // view.
    if (event.value("ev", "") == "key") {
      raise_key(event);
    } else {
      view_->on_event(event);
    }
  }

 private:
  // The program reads the modifiers with GetKeyState, as it would for a real key: the thread's key
  // state says what the page's key event said while the event is raised.
  void raise_key(const Json& event) {
    BYTE saved[256];
    // The whole state is saved because SetKeyboardState replaces the table as a whole.
    GetKeyboardState(saved);
    BYTE state[256];
    std::copy(std::begin(saved), std::end(saved), std::begin(state));
    // 0x80 is the bit for a key held down. For Ctrl+P, VK_CONTROL gets it while shift and alt are
    // set to 0, and GetKeyState(VK_CONTROL) is negative in the handler.
    state[VK_CONTROL] = event.value("ctrl", false) ? 0x80 : 0;
    state[VK_SHIFT] = event.value("shift", false) ? 0x80 : 0;
    state[VK_MENU] = event.value("alt", false) ? 0x80 : 0;
    SetKeyboardState(state);
    // With alt held, Windows reports a system key, so the kind follows the alt flag.
    const auto args = make<KeyArgs>(
        event.value("alt", false) ? COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN : COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN,
        event.value("key", 0u));
    keys_.raise(this, args.Get());
    // Put back before anything else runs, or the made-up modifiers would stay in the thread's
    // state after the event.
    SetKeyboardState(saved);
    // The key goes with the answer: one the program leaves alone is the view's to act on.
    Link::send({{"op", "keyHandled"},
                {"key", event.value("key", 0u)},
                {"ctrl", event.value("ctrl", false)},
                {"alt", event.value("alt", false)},
                {"handled", args->handled()}});
  }

  HWND parent_;
  RECT bounds_{};
  double zoom_ = 1.0;
  bool closed_ = false;
  // Built from parent_, which must stay declared above it: members are initialised in the order of
  // their declaration.
  ComPtr<View> view_ = make<View>(parent_);
  Handlers<ICoreWebView2AcceleratorKeyPressedEventHandler> keys_;
};

class Environment final : public Object<StubICoreWebView2Environment, IID_ICoreWebView2Environment> {
 public:
  Environment() : Object("environment") {}
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  HRESULT STDMETHODCALLTYPE
  CreateCoreWebView2Controller(HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override {
    Census::check_thread("ICoreWebView2Environment::CreateCoreWebView2Controller");
    if (!done) return E_POINTER;
    // controller_ is not reset when the controller closes, so this holds for the environment's
    // whole life.
    if (controller_) return E_FAIL;  // the stand-in shows one view
    controller_ = make<Controller>(parent);
    Link::send({{"op", "open"}});
    // Captures its own references to both, so they last until the message loop runs the task. It
    // is mutable because release_last empties held.
    Link::later([controller = controller_,
                 held = ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(done)]() mutable {
      held->Invoke(S_OK, controller.Get());
      // The caller has let go of its handler by now, so this should be the last reference; if it
      // is not, the census records a leak.
      release_last(held, "the controller's completion handler");
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** response) override {
    Census::check_thread("ICoreWebView2Environment::CreateWebResourceResponse");
    // Null texts become empty ones, since a wstring cannot be built from a null pointer. The
    // content is only held here and is read when the answer is sent.
    const auto made = make<Response>(ComPtr<IStream>(content), status, reason ? reason : L"", headers ? headers : L"");
    // The count goes from 1 to 2 here and back to 1 when made ends, which leaves the caller's
    // reference. If response is null, the new object is freed on return.
    return hand_out(made.Get(), response);
  }
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* value) override {
    return give_co_string(L"0.0.0.0 stand-in", value);
  }

  void on_event(const Json& event) {
    // Events that arrive before a controller exists are dropped.
    if (controller_) controller_->on_event(event);
  }

 protected:
  ~Environment() override {
    // current holds no reference, so it has to be cleared here. The comparison keeps an older
    // environment that ends late from clearing the pointer to a newer one.
    if (current == this) current = nullptr;
  }

 private:
  ComPtr<Controller> controller_;
};

// What the options say of the program's scheme, for the host to check.
Json schemes_of(ICoreWebView2EnvironmentOptions* options) {
  Json schemes = Json::array();
  ComPtr<ICoreWebView2EnvironmentOptions4> with_schemes;
  // Options that are null or do not know the fourth interface give an empty list, not an error.
  if (!options || FAILED(options->QueryInterface(IID_ICoreWebView2EnvironmentOptions4,
                                                 reinterpret_cast<void**>(with_schemes.GetAddressOf())))) {
    return schemes;
  }
  UINT32 count = 0;
  ICoreWebView2CustomSchemeRegistration** registrations = nullptr;
  if (FAILED(with_schemes->GetCustomSchemeRegistrations(&count, &registrations))) return schemes;
  for (UINT32 i = 0; i < count; ++i) {
    // The array's entries come with references that now belong to the caller. Adopting takes one
    // over without adding to it, and it is released at the end of the pass.
    const ComPtr<ICoreWebView2CustomSchemeRegistration> scheme = shell::win32::adopt(registrations[i]);
    // Set beforehand, so a getter that fails leaves an empty name or false in the list.
    LPWSTR name = nullptr;
    BOOL secure = FALSE;
    BOOL authority = FALSE;
    scheme->get_SchemeName(&name);
    scheme->get_TreatAsSecure(&secure);
    scheme->get_HasAuthorityComponent(&authority);
    schemes.push_back(
        {{"name", name ? narrow(name) : ""}, {"secure", secure != FALSE}, {"authority", authority != FALSE}});
    CoTaskMemFree(name);
  }
  // The array is an allocation of its own, apart from the registrations and their names, and is
  // freed once after them.
  CoTaskMemFree(registrations);
  return schemes;
}

}  // namespace

}  // namespace quarn::webview2_standin

using namespace quarn::webview2_standin;

STDAPI CreateCoreWebView2EnvironmentWithOptions(PCWSTR, PCWSTR user_data, ICoreWebView2EnvironmentOptions* options,
                                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
  if (!done) return E_POINTER;
  // The thread that calls this becomes the UI thread, and must come before the calls below that
  // are checked against it.
  Census::set_ui_thread(GetCurrentThreadId());
  if (!Link::open([](const Json& event) {
        // Goes through current rather than one environment, because the link is opened once and
        // keeps this handler while environments may come and go.
        if (current) current->on_event(event);
      })) {
    return HRESULT_FROM_WIN32(ERROR_CONNECTION_REFUSED);
  }
  // Sent before the environment exists, so it precedes the `open` message of a controller made
  // from it.
  Link::send({{"op", "hello"},
              {"userData", user_data ? quarn::shell::win32::narrow(user_data) : ""},
              {"schemes", schemes_of(options)}});
  const auto environment = make<Environment>();
  current = environment.Get();
  // The task's reference keeps the environment alive until the handler has had it; after that it
  // lives only as long as the program holds on to it, and current is cleared when it ends.
  Link::later([environment, held = ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(done)]() mutable {
    held->Invoke(S_OK, environment.Get());
    release_last(held, "the environment's completion handler");
  });
  return S_OK;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // The program has ended: what it still holds of ours is in the census.
  if (reason == DLL_PROCESS_DETACH) Census::write();
  // The value matters only when the library is loaded for a process, where FALSE would make the
  // load fail.
  return TRUE;
}

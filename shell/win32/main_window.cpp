/*
 * Builds the web view in steps, each started by the one before: environment, controller, view,
 * then settings, scripts, handlers and the first navigation. From then on WebView2's events are
 * turned into plain values and passed to the engine base, which calls back through the overrides
 * to answer requests, post replies and drive the window. A request or bridge call travels as an
 * Exchange object that comes back with its answer. Handlers that need the window capture it by
 * address. controller_ and view_ are null until their step is reached, so code that can run
 * earlier tests them first.
 */
#include "shell/win32/main_window.h"

#include <utility>

#include "shell/app_config.h"
#include "shell/asset_lookup.h"
#include "shell/event_loop.h"
#include "shell/numbered_message.h"
#include "shell/page_scripts.h"
#include "shell/run_status.h"
#include "shell/win32/app_requests.h"
#include "shell/win32/com_callback.h"
#include "shell/win32/context_menu.h"
#include "shell/win32/desktop.h"
#include "shell/win32/event_loop.h"
#include "shell/win32/page_requests.h"
#include "shell/win32/shortcuts.h"
#include "shell/win32/web_view_setup.h"
#include "shell/win32/wide_text.h"

namespace quarn::shell::win32 {

namespace {

// A bridge call: its reply goes back under the number the bridge script gave it.
struct NumberedCall final : Exchange {
  // Holds the number until post_reply needs it; the reply may come after the message event has
  // returned.
  explicit NumberedCall(std::string number) : number(std::move(number)) {}
  std::string number;
};

}  // namespace

MainWindow::MainWindow(Backend& backend, std::function<void(HWND, HRESULT, bool)> failed)
    : EngineBase(backend, kEmbeddedFileTable, kWebView2BridgeScript),
      failed_(std::move(failed)),
      window_({
          .resized =
              [this](RECT client) {
                // The window exists before its view, so early resizes find no controller;
                // on_controller sets the first bounds itself.
                if (controller_) controller_->put_Bounds(client);
              },
          .close_requested = [this] { close(); },
          .activated =
              [this] {
                if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
              },
          .notice_clicked = [this] { on_notice_clicked(notice_screen_); },
      }),
      notice_(window_.handle(), window_.small_icon()) {
  // Started in the body, once the members are built: the handler may report a failure before this
  // constructor has returned, and it uses window_ and failed_.
  create_environment([this](EnvironmentResult result) {
    if (!result.environment) {
      failed_(window_.handle(), result.error, result.runtime_missing);
      return;
    }
    on_environment(std::move(result.environment));
  });
}

MainWindow::~MainWindow() {
  // The view's handlers hold this window's address, so the view is closed while the members they
  // use still exist.
  if (controller_) controller_->Close();
}

void MainWindow::on_environment(ComPtr<ICoreWebView2Environment> environment) {
  // Kept beyond this step because each AppRequest is given the environment.
  environment_ = std::move(environment);
  const auto done = callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                             IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      [this](HRESULT result, ICoreWebView2Controller* controller) -> HRESULT {
        // A success code that comes without a controller is still a failure, reported as E_FAIL
        // because the result itself names no error.
        if (FAILED(result) || !controller) {
          failed_(window_.handle(), FAILED(result) ? result : E_FAIL, false);
        } else {
          // WebView2 only lends this pointer for the call. Converting it to the ComPtr parameter
          // adds the reference that keeps the controller alive.
          on_controller(controller);
        }
        return S_OK;
      });
  // WebView2 holds its own reference to the handler while the creation is pending, so the handler
  // may outlive `done`, which ends with this function.
  const HRESULT started = environment_->CreateCoreWebView2Controller(window_.handle(), done.Get());
  if (FAILED(started)) failed_(window_.handle(), started, false);
}

void MainWindow::on_controller(ComPtr<ICoreWebView2Controller> controller) {
  controller_ = std::move(controller);
  if (FAILED(controller_->get_CoreWebView2(&view_))) {
    failed_(window_.handle(), E_FAIL, false);
    return;
  }
  // The view takes the window's present size here, since resizes before this point had no
  // controller to go to.
  controller_->put_Bounds(window_.client());
  configure_settings();
  add_scripts();
  watch_view();
  watch_page_process();
  watch_page_requests();
  watch_keys();
  // Navigation comes last: scripts reach only documents created after they were added, and the
  // first request for this address already needs the resource handler to answer it.
  view_->Navigate(widen(std::string(kAppOrigin) + "/").c_str());
}

// What the page is not meant to reach: developer tools, the status bar, the browser's own zoom
// and shortcuts (the program's ladder and keys stand in).
void MainWindow::configure_settings() {
  ComPtr<ICoreWebView2Settings> settings;
  if (FAILED(view_->get_Settings(&settings))) return;
  settings->put_AreDevToolsEnabled(FALSE);
  settings->put_IsStatusBarEnabled(FALSE);
  settings->put_IsZoomControlEnabled(FALSE);
  // The numbered interfaces were added to WebView2 over time. An older runtime does not have them
  // all; query then returns an empty pointer and the block is skipped, while the rest of the setup
  // goes on.
  if (const auto keys = query<ICoreWebView2Settings3>(settings, IID_ICoreWebView2Settings3)) {
    keys->put_AreBrowserAcceleratorKeysEnabled(FALSE);
  }
  // The page follows the system's light or dark preference.
  if (const auto view13 = query<ICoreWebView2_13>(view_, IID_ICoreWebView2_13)) {
    ComPtr<ICoreWebView2Profile> profile;
    if (SUCCEEDED(view13->get_Profile(&profile)))
      profile->put_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME_AUTO);
  }
}

// The page scripts reach every document, frames included; the bridge defines itself in the top
// document only, and the engine answers only the page's own address with its key.
void MainWindow::add_scripts() {
  for (const std::string& script : page_scripts())
    view_->AddScriptToExecuteOnDocumentCreated(widen(script).c_str(), nullptr);
}

void MainWindow::watch_view() {
  // The token is only needed to remove a handler again. None is removed here, so one variable is
  // overwritten by each registration.
  EventRegistrationToken token{};
  // WebView2 raises WebResourceRequested only for addresses that match a filter. This one covers
  // every kind of resource under the program's own origin.
  view_->AddWebResourceRequestedFilter(widen(std::string(kAppOrigin) + "/*").c_str(),
                                       COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  view_->add_WebResourceRequested(
      callback<ICoreWebView2WebResourceRequestedEventHandler, IID_ICoreWebView2WebResourceRequestedEventHandler>(
          [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) -> HRESULT {
            // serve and read_body cast the Exchange they get back to AppRequest, so on_request
            // must be given this type. The request is read first because the next call gives up
            // its ownership.
            auto request = std::make_unique<AppRequest>(environment_, args);
            const WebRequest what = request->read(page_uri());
            on_request(std::move(request), what);
            return S_OK;
          })
          .Get(),
      &token);
  view_->add_WebMessageReceived(
      callback<ICoreWebView2WebMessageReceivedEventHandler, IID_ICoreWebView2WebMessageReceivedEventHandler>(
          [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
            LPWSTR source = nullptr;
            LPWSTR text = nullptr;
            // Only the top document's messages are the page's: one from anywhere else (whatever
            // the view lets reach this event) is judged as coming from no page, and refused.
            std::string page = SUCCEEDED(args->get_Source(&source)) ? take_co_string(source) : std::string();
            if (page != page_uri()) page.clear();
            if (FAILED(args->TryGetWebMessageAsString(&text))) return S_OK;  // not text: no bridge call
            const std::string message = take_co_string(text);
            auto numbered = split_numbered_message(message);
            if (!numbered) return S_OK;  // nothing waits for an answer to it
            // post_reply casts the Exchange to NumberedCall, so a bridge call must be handed over
            // as this type. The number goes into it, and the call text is passed on without the
            // number.
            on_message(std::make_unique<NumberedCall>(std::move(numbered->number)), page, numbered->call);
            return S_OK;
          })
          .Get(),
      &token);
  view_->add_NavigationStarting(
      callback<ICoreWebView2NavigationStartingEventHandler, IID_ICoreWebView2NavigationStartingEventHandler>(
          [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
            LPWSTR uri = nullptr;
            BOOL user = FALSE;
            args->get_IsUserInitiated(&user);
            // An address that cannot be read goes to the engine as an empty string, and the engine
            // still decides whether the navigation may go on.
            const std::string address = SUCCEEDED(args->get_Uri(&uri)) ? take_co_string(uri) : std::string();
            if (!on_navigation(address, user != FALSE)) args->put_Cancel(TRUE);
            return S_OK;
          })
          .Get(),
      &token);
  view_->add_NewWindowRequested(
      callback<ICoreWebView2NewWindowRequestedEventHandler, IID_ICoreWebView2NewWindowRequestedEventHandler>(
          [this](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
            LPWSTR uri = nullptr;
            args->put_Handled(TRUE);  // no second view, ever
            // The address goes to the engine instead of a new view; one that cannot be read is
            // dropped, with the window already refused.
            if (SUCCEEDED(args->get_Uri(&uri))) on_new_window(take_co_string(uri));
            return S_OK;
          })
          .Get(),
      &token);
  view_->add_DocumentTitleChanged(
      callback<ICoreWebView2DocumentTitleChangedEventHandler,
               IID_ICoreWebView2DocumentTitleChangedEventHandler>([this](ICoreWebView2* view, IUnknown*) -> HRESULT {
        LPWSTR title = nullptr;
        if (SUCCEEDED(view->get_DocumentTitle(&title))) on_title_changed(take_co_string(title));
        return S_OK;
      }).Get(),
      &token);
  if (const auto view11 = query<ICoreWebView2_11>(view_, IID_ICoreWebView2_11)) {
    view11->add_ContextMenuRequested(
        callback<ICoreWebView2ContextMenuRequestedEventHandler, IID_ICoreWebView2ContextMenuRequestedEventHandler>(
            [](ICoreWebView2*, ICoreWebView2ContextMenuRequestedEventArgs* args) -> HRESULT {
              keep_edit_items(args);
              return S_OK;
            })
            .Get(),
        &token);
  }
}

// The page's own process is the engine's to bring back. When a frame's or a helper's process ends,
// WebView2 restarts it and the page stays; without its browser process the view cannot be shown
// again, so the run ends with the cause.
void MainWindow::watch_page_process() {
  EventRegistrationToken token{};
  view_->add_NavigationCompleted(
      callback<ICoreWebView2NavigationCompletedEventHandler, IID_ICoreWebView2NavigationCompletedEventHandler>(
          [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) -> HRESULT {
            BOOL success = FALSE;
            // A navigation cancelled in NavigationStarting completes too, but without success, and
            // must not count as a loaded page.
            if (SUCCEEDED(args->get_IsSuccess(&success)) && success) on_page_loaded();
            return S_OK;
          })
          .Get(),
      &token);
  view_->add_ProcessFailed(callback<ICoreWebView2ProcessFailedEventHandler, IID_ICoreWebView2ProcessFailedEventHandler>(
                               [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) -> HRESULT {
                                 COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
                                 if (FAILED(args->get_ProcessFailedKind(&kind))) return S_OK;
                                 if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
                                   fail_run("the WebView2 runtime's browser process ended.");
                                 } else if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED) {
                                   // The engine is told first, so that it can bring the page back.
                                   // Only when it answers false does the run end here.
                                   if (!on_page_process_gone(false))
                                     fail_run("the WebView2 runtime could not start its page process.");
                                 }
                                 return S_OK;
                               })
                               .Get(),
                           &token);
}

// Permissions follow the shell's rule, with the program's own question for the camera and
// microphone; a download the page starts is never saved by the view (the page saves through the
// program's commands).
void MainWindow::watch_page_requests() {
  EventRegistrationToken token{};
  view_->add_PermissionRequested(
      callback<ICoreWebView2PermissionRequestedEventHandler, IID_ICoreWebView2PermissionRequestedEventHandler>(
          [this](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) -> HRESULT {
            // The callback is for permissions that need the user's word. Its answer arrives after
            // this event has returned, because ask_for_media posts the question.
            answer_permission(args, [this](Permission permission, std::function<void(bool)> answer) {
              ask_for_media(permission, std::move(answer));
            });
            return S_OK;
          })
          .Get(),
      &token);
  if (const auto view4 = query<ICoreWebView2_4>(view_, IID_ICoreWebView2_4)) {
    view4->add_DownloadStarting(
        callback<ICoreWebView2DownloadStartingEventHandler, IID_ICoreWebView2DownloadStartingEventHandler>(
            [](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) -> HRESULT {
              refuse_download(args);
              return S_OK;
            })
            .Get(),
        &token);
  }
}

// The shell's question (shell/permission_rules.h), modal to the window, once WebView2's event is over.
void MainWindow::ask_for_media(Permission permission, std::function<void(bool)> answer) {
  // The lambda takes over `answer`, since this function returns before the question is shown.
  post_task([this, permission, answer = std::move(answer)] {
    const bool camera = permission == Permission::camera;
    // Exactly one of the two flags is true: the camera gives (true, false), and any other
    // permission is asked about as the microphone, (false, true).
    const std::wstring text = widen(media_question(camera, !camera) + "\n\n" + kMediaQuestionReason);
    // The second button is the default, so Enter alone means No. Anything but IDYES counts as a
    // refusal, including the 0 returned when the box cannot be shown.
    answer(MessageBoxW(window_.handle(), text.c_str(), widen(kMediaQuestionTitle).c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES);
  });
}

void MainWindow::watch_keys() {
  EventRegistrationToken token{};
  controller_->add_AcceleratorKeyPressed(
      callback<ICoreWebView2AcceleratorKeyPressedEventHandler, IID_ICoreWebView2AcceleratorKeyPressedEventHandler>(
          [this](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) -> HRESULT {
            COREWEBVIEW2_KEY_EVENT_KIND kind{};
            UINT key = 0;
            if (FAILED(args->get_KeyEventKind(&kind)) || FAILED(args->get_VirtualKey(&key))) return S_OK;
            // Releases are ignored, so letting go of a key does not repeat its shortcut. Keys
            // pressed together with Alt arrive as the system kind.
            if (kind != COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN && kind != COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN) {
              return S_OK;
            }
            // The bit 0x8000 says the key is down, the lowest bit only that it is toggled: a state
            // of 0x0001 therefore counts as not held.
            const auto held = [](int modifier) { return (GetKeyState(modifier) & 0x8000) != 0; };
            const Shortcut shortcut = shortcut_for(key, held(VK_CONTROL), held(VK_SHIFT), held(VK_MENU));
            if (shortcut == Shortcut::none) return S_OK;
            // Handled keys go no further, neither to the page nor to the browser. Shortcut::stay
            // is for just that: it is swallowed here and does nothing else.
            args->put_Handled(TRUE);
            if (shortcut == Shortcut::close) {
              // Posted rather than called, so that closing starts after this event has returned
              // and not inside the view's own handler. The message is the one the window's close
              // button leads to.
              PostMessageW(window_.handle(), WM_CLOSE, 0, 0);
            } else if (shortcut != Shortcut::stay) {
              zoom(shortcut);
            }
            return S_OK;
          })
          .Get(),
      &token);
}

void MainWindow::zoom(Shortcut shortcut) {
  // The current factor is read from the view each time, so no copy here can fall out of step with
  // it.
  double factor = 1.0;
  if (FAILED(controller_->get_ZoomFactor(&factor))) factor = 1.0;  // unread, it counts as 100 %
  controller_->put_ZoomFactor(zoom_level_after(shortcut, factor));
}

// Empty before the view exists or when its address cannot be read; watch_view uses the same empty
// string to say that a message comes from no page.
std::string MainWindow::page_uri() const {
  LPWSTR source = nullptr;
  return view_ && SUCCEEDED(view_->get_Source(&source)) ? take_co_string(source) : std::string();
}

void MainWindow::serve(Exchange& request, WebResponse response) { static_cast<AppRequest&>(request).answer(response); }

void MainWindow::read_body(Exchange& request, std::size_t limit, BodySink done) {
  static_cast<AppRequest&>(request).read_body(limit, done);
}

// The number stored in the call tells the bridge script which of its waiting calls this reply
// belongs to. Without a view there is no page waiting, and the reply is dropped.
void MainWindow::post_reply(Exchange& call, const std::string& reply) {
  if (view_)
    view_->PostWebMessageAsString(widen(numbered_reply(static_cast<NumberedCall&>(call).number, reply)).c_str());
}

void MainWindow::open_uri(const std::string& uri, ReplySink done) { open_address(uri, done); }

void MainWindow::open_file(const std::string& path, ReplySink done) { open_with_default(path, done); }

void MainWindow::reveal_path(const std::string& path, ReplySink done) { show_in_folder(path, done); }

bool MainWindow::window_is_active() const { return window_.is_active(); }

void MainWindow::notify(const FinishedNotice& notice) {
  // A click arrives without saying which notice it was for, so only the newest notice's screen is
  // kept, and it is stored before the notice can be clicked.
  notice_screen_ = notice.screen;
  notice_.show(notice.title, notice.body);
}

void MainWindow::present_window() { window_.present(); }

void MainWindow::run_script(const std::string& script) {
  if (view_) view_->ExecuteScript(widen(script).c_str(), nullptr);
}

void MainWindow::set_title(const std::string& title) { window_.set_title(title); }

void MainWindow::reload_page() {
  if (view_) view_->Reload();
}

// The view is closed before the window that contains it is destroyed. quit_event_loop only posts a
// message, so the loop is still running when this returns and ends once that message is handled.
void MainWindow::quit() {
  if (controller_) controller_->Close();
  window_.destroy();
  quit_event_loop();
}

}  // namespace quarn::shell::win32

#pragma once
// The window "main" on Win32 and WebView2: one web view showing the embedded front end. The engine
// decides what the page may do; this class carries values between WebView2 and the engine and
// carries out the engine's requests with the window and the desktop.
#include <functional>
#include <memory>
#include <string>

#include "commands/backend.h"
#include "shell/engine_base.h"
#include "shell/permission_rules.h"
#include "shell/shortcut_rules.h"
#include "shell/win32/notice.h"
#include "shell/win32/webview2_sdk.h"
#include "shell/win32/window.h"

namespace quarn::shell::win32 {

class MainWindow final : public EngineBase {
 public:
  // `failed` is called when no web view can be shown (the runtime is missing, or it would not
  // start), with the cause; the window is then closed.
  MainWindow(Backend& backend, std::function<void(HWND window, HRESULT error, bool runtime_missing)> failed);
  ~MainWindow() override;

  HWND handle() const { return window_.handle(); }

 private:
  void serve(Exchange& request, WebResponse response) override;
  void read_body(Exchange& request, std::size_t limit, BodySink done) override;
  void post_reply(Exchange& call, const std::string& reply) override;
  void open_uri(const std::string& uri, ReplySink done) override;
  void open_file(const std::string& path, ReplySink done) override;
  void reveal_path(const std::string& path, ReplySink done) override;
  bool window_is_active() const override;
  void notify(const FinishedNotice& notice) override;
  void present_window() override;
  void run_script(const std::string& script) override;
  void set_title(const std::string& title) override;
  void reload_page() override;
  void quit() override;

  void on_environment(ComPtr<ICoreWebView2Environment> environment);
  void on_controller(ComPtr<ICoreWebView2Controller> controller);
  void configure_settings();
  void add_scripts();
  void watch_view();
  void watch_page_process();
  void watch_page_requests();
  void ask_for_media(Permission permission, std::function<void(bool)> answer);
  void watch_keys();
  void zoom(Shortcut shortcut);
  std::string page_uri() const;

  std::function<void(HWND, HRESULT, bool)> failed_;
  Window window_;
  Notice notice_;
  std::string notice_screen_;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> view_;
};

}  // namespace quarn::shell::win32

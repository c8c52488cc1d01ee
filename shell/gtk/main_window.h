#pragma once
// The window "main" on GTK 3 and WebKitGTK 4.1: one web view showing the embedded front end. The
// engine decides what the page may do; this class carries it out with the window, the view and the
// desktop.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "commands/backend.h"
#include "shell/engine_base.h"
#include "shell/gtk/app_requests.h"
#include "shell/gtk/desktop.h"
#include "shell/gtk/notice.h"
#include "shell/gtk/web_bridge.h"

namespace quarn::shell {

struct WindowOptions {
  bool automation = false;    // hand the view to a WebDriver session
  bool mock_capture = false;  // test-only: fake camera and microphone
};

class MainWindow final : public EngineBase {
 public:
  MainWindow(GtkApplication* app, Backend& backend, const WindowOptions& options);

 private:
  void serve(Exchange& request, WebResponse response) override;
  void read_body(Exchange& request, std::size_t limit, BodySink done) override;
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

  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static gboolean decide_navigation(WebKitPolicyDecision* decision, MainWindow* self);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_title(WebKitWebView* view, GParamSpec*, gpointer self);
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
  static void on_destroy(GtkWidget* window, gpointer self);

  Desktop desktop_;
  WebBridge bridge_{*this};
  AppRequests requests_{*this};
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<Notice> notice_;
};

}  // namespace quarn::shell

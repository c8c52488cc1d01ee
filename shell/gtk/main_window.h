#pragma once
// The window "main": one web view showing the embedded front end, its command bridge, the URL
// opener and the camera prompt.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "commands/backend.h"
#include "shell/command_router.h"
#include "shell/gtk/app_scheme.h"
#include "shell/gtk/url_opener.h"
#include "shell/gtk/web_bridge.h"
#include "shell/gtk/work_status.h"
#include "shell/saved_files.h"

namespace quarn::shell {

struct WindowOptions {
  bool automation = false;    // hand the view to a WebDriver session
  bool mock_capture = false;  // test-only: fake camera and microphone
};

class MainWindow {
 public:
  MainWindow(GtkApplication* app, Backend& backend, const WindowOptions& options);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

 private:
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static gboolean decide_navigation(WebKitPolicyDecision* decision, MainWindow* self);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);

  UrlOpener opener_;
  SavedFiles saved_files_{
      [this](const std::string& path, ReplySink sink) { opener_.open_file(path, std::move(sink)); }};
  CommandRouter router_;
  WebBridge bridge_{router_};
  AppScheme scheme_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<WorkStatus> work_status_;
  bool loaded_ = false;
};

}  // namespace quarn::shell

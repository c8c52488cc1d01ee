#pragma once
// The window "main": one web view showing the embedded front end, its command bridge, the URL
// opener and the camera prompt.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include "service/backend.h"

#include "shell/app_scheme.h"
#include "shell/command_bridge.h"
#include "shell/saved_files.h"
#include "shell/url_opener.h"
#include "shell/work_status.h"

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
  SavedFiles saved_files_{opener_};
  CommandBridge bridge_;
  AppScheme scheme_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<WorkStatus> work_status_;
  bool loaded_ = false;
};

}  // namespace quarn::shell

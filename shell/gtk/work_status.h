#pragma once
// What the page's work shows outside the page: the window title follows the page's title (it
// names work in progress), and a run that ends while the window is in the background raises a
// desktop notification that brings the user back to the screen it ran on.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/command_router.h"

namespace quarn::shell {

// GNOME's own notification service starts the program again by its bus name to deliver a click,
// and this program owns no bus name (every start is its own instance); the freedesktop server
// sends the click back over the program's own connection. Call before the application starts.
void prefer_freedesktop_notifications();

class WorkStatus {
 public:
  WorkStatus(GtkApplication* app, GtkWindow* window, WebKitWebView* view);
  WorkStatus(const WorkStatus&) = delete;
  WorkStatus& operator=(const WorkStatus&) = delete;

  // {screen, title, body}: a notification when the window is not the active one; null either way.
  void notify_finished(const Json& args, const ReplySink& sink);

 private:
  static void on_title(WebKitWebView* view, GParamSpec*, gpointer self);
  static void on_show_screen(GSimpleAction*, GVariant* screen, gpointer self);
  void show_screen(const char* screen);

  GtkApplication* app_;
  GtkWindow* window_;
  WebKitWebView* view_;
};

}  // namespace quarn::shell

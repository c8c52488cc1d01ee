/*
 * Keeps the window title in step with the page's title and announces finished work by desktop
 * notification. notify_finished checks the arguments, sends a notification if the window is not
 * active, and answers the sink. A click activates an application action with the screen's name as
 * its target, and show_screen then raises the window and runs a script in the page.
 */
#include "shell/gtk/work_status.h"

#include <string>

#include "shell/app_config.h"
#include "shell/work_notice.h"

namespace quarn::shell {

namespace {

constexpr const char* kShowScreenAction = "show-screen";

}  // namespace

void prefer_freedesktop_notifications() { g_setenv("GNOTIFICATION_BACKEND", "freedesktop", FALSE); }

WorkStatus::WorkStatus(GtkApplication* app, GtkWindow* window, WebKitWebView* view)
    : app_(app), window_(window), view_(view) {
  // This handler and the action's both get a bare `this`, so the object has to live as long as
  // either signal can fire.
  g_signal_connect(view_, "notify::title", G_CALLBACK(on_title), this);
  GSimpleAction* action = g_simple_action_new(kShowScreenAction, G_VARIANT_TYPE_STRING);
  g_signal_connect(action, "activate", G_CALLBACK(on_show_screen), this);
  g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(action));
  g_object_unref(action);
}

void WorkStatus::on_title(WebKitWebView* view, GParamSpec*, gpointer self) {
  const char* title = webkit_web_view_get_title(view);
  // A page whose title is null or empty shows the product name instead.
  gtk_window_set_title(static_cast<WorkStatus*>(self)->window_, title && *title ? title : kProductName.data());
}

void WorkStatus::notify_finished(const Json& args, const ReplySink& sink) {
  const auto notice = read_finished_notice(args);
  if (!notice) {
    sink(CommandResult::failure(kNoticeRefused));
    return;
  }
  // The user is looking at the window: the screen itself says how the work ended.
  if (!gtk_window_is_active(window_)) {
    GNotification* notification = g_notification_new(notice->title.c_str());
    g_notification_set_body(notification, notice->body.c_str());
    // The "s" target type has to match the string parameter the action was created with, or a
    // click would not activate it.
    g_notification_set_default_action_and_target(notification, (std::string("app.") + kShowScreenAction).c_str(), "s",
                                                 notice->screen.c_str());
    // One notification per screen: a newer outcome replaces an older one still on show.
    g_application_send_notification(G_APPLICATION(app_), ("work-" + notice->screen).c_str(), notification);
    g_object_unref(notification);
  }
  sink(CommandResult::success(nullptr));
}

void WorkStatus::on_show_screen(GSimpleAction*, GVariant* screen, gpointer self) {
  static_cast<WorkStatus*>(self)->show_screen(g_variant_get_string(screen, nullptr));
}

void WorkStatus::show_screen(const char* screen) {
  // The window comes forward even when show_screen_script gives no script for the name.
  gtk_window_present(window_);
  const auto script = show_screen_script(screen);
  if (!script) return;
  webkit_web_view_evaluate_javascript(view_, script->c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace quarn::shell

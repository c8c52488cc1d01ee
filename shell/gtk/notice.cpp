/*
 * Raises a desktop notification for a finished run and turns a click on it into a call on the
 * engine. The notification carries the screen's name as the string target of an application
 * action, whose handler passes it on.
 */
#include "shell/gtk/notice.h"

#include <string>

#include "shell/gtk/c_callback.h"

namespace quarn::shell {

namespace {

constexpr const char* kShowScreenAction = "show-screen";

}  // namespace

// FALSE leaves a value already set in the environment in place.
void prefer_freedesktop_notifications() { g_setenv("GNOTIFICATION_BACKEND", "freedesktop", FALSE); }

Notice::Notice(GtkApplication* app, EngineBase& engine) : app_(app), engine_(engine) {
  GSimpleAction* action = g_simple_action_new(kShowScreenAction, G_VARIANT_TYPE_STRING);
  // The handler gets a bare `this`, so the Notice has to live as long as the action can be
  // activated.
  g_signal_connect(action, "activate", G_CALLBACK(on_show_screen), this);
  g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(action));
  g_object_unref(action);
}

void Notice::notify(const FinishedNotice& notice) {
  GNotification* notification = g_notification_new(notice.title.c_str());
  g_notification_set_body(notification, notice.body.c_str());
  g_notification_set_default_action_and_target(notification, (std::string("app.") + kShowScreenAction).c_str(), "s",
                                               notice.screen.c_str());
  // One notification per screen: a newer outcome replaces an older one still on show.
  g_application_send_notification(G_APPLICATION(app_), ("work-" + notice.screen).c_str(), notification);
  g_object_unref(notification);
}

void Notice::on_show_screen(GSimpleAction*, GVariant* screen, gpointer self) {
  const char* name = g_variant_get_string(screen, nullptr);
  shielded([&] { static_cast<Notice*>(self)->engine_.on_notice_clicked(name); });
}

}  // namespace quarn::shell

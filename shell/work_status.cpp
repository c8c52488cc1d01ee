/*
 * Mirrors the page's title in the GTK window and raises a desktop notification when work ends
 * while that window is not active. Clicking the notification activates an application action that
 * carries the screen id as its target. The action's handler brings the window forward and
 * dispatches an event into the page. The screen id is checked when the notification is requested
 * and again when the action fires.
 */
#include "shell/work_status.h"

#include <optional>
#include <string>

namespace quarn::shell {

namespace {

constexpr const char* kProductTitle = "ZOLT Quarn";
constexpr const char* kShowScreenAction = "show-screen";
// The page listens for this event to switch screens.
constexpr const char* kShowScreenEvent = "zolt-quarn-show-screen";
constexpr std::size_t kMaxTitle = 120;
constexpr std::size_t kMaxBody = 600;

// A screen id as the page names screens: lower-case words joined by hyphens.
bool is_screen_id(const std::string& id) {
  if (id.empty() || id.size() > 40) return false;
  for (char c : id) {
    if (!((c >= 'a' && c <= 'z') || c == '-')) return false;
  }
  return true;
}

std::optional<std::string> text_arg(const Json& args, const char* key, std::size_t limit) {
  if (!args.is_object() || !args.contains(key) || !args[key].is_string()) return std::nullopt;
  std::string text = args[key].get<std::string>();
  if (text.empty() || text.size() > limit) return std::nullopt;
  return text;
}

}  // namespace

// FALSE keeps a value the environment already has. Call this before the application sends its
// first notification, because GIO does not choose its backend again afterwards.
void prefer_freedesktop_notifications() { g_setenv("GNOTIFICATION_BACKEND", "freedesktop", FALSE); }

WorkStatus::WorkStatus(GtkApplication* app, GtkWindow* window, WebKitWebView* view)
    : app_(app), window_(window), view_(view) {
  // Both signal connections hand over this object as a raw pointer, so it must stay alive for as
  // long as they can fire.
  g_signal_connect(view_, "notify::title", G_CALLBACK(on_title), this);
  GSimpleAction* action = g_simple_action_new(kShowScreenAction, G_VARIANT_TYPE_STRING);
  g_signal_connect(action, "activate", G_CALLBACK(on_show_screen), this);
  g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(action));
  // The action map holds its own reference, so the action lives on after ours is dropped.
  g_object_unref(action);
}

void WorkStatus::on_title(WebKitWebView* view, GParamSpec*, gpointer self) {
  const char* title = webkit_web_view_get_title(view);
  // A null title and an empty one both fall back to the product name, so the window is not left
  // without a caption.
  gtk_window_set_title(static_cast<WorkStatus*>(self)->window_, title && *title ? title : kProductTitle);
}

void WorkStatus::notify_finished(const Json& args, ReplySink sink) {
  const auto screen = text_arg(args, "screen", 40);
  const auto title = text_arg(args, "title", kMaxTitle);
  const auto body = text_arg(args, "body", kMaxBody);
  if (!screen || !is_screen_id(*screen) || !title || !body) {
    sink(CommandResult::failure("notify_finished needs `screen`, `title` and `body` as short texts."));
    return;
  }
  // The user is looking at the window: the screen itself says how the work ended.
  if (!gtk_window_is_active(window_)) {
    GNotification* notification = g_notification_new(title->c_str());
    g_notification_set_body(notification, body->c_str());
    // Actions added to the application are addressed with the app. prefix, giving app.show-screen
    // here. The "s" format must match the string parameter type the action was created with.
    g_notification_set_default_action_and_target(notification, (std::string("app.") + kShowScreenAction).c_str(), "s",
                                                 screen->c_str());
    // One notification per screen: a newer outcome replaces an older one still on show.
    g_application_send_notification(G_APPLICATION(app_), ("work-" + *screen).c_str(), notification);
    g_object_unref(notification);
  }
  // Success is also the answer when the active window made the notification unnecessary, so the
  // page cannot tell the two outcomes apart.
  sink(CommandResult::success(nullptr));
}

void WorkStatus::on_show_screen(GSimpleAction*, GVariant* screen, gpointer self) {
  static_cast<WorkStatus*>(self)->show_screen(g_variant_get_string(screen, nullptr));
}

void WorkStatus::show_screen(const char* screen) {
  // The window comes forward even if the id is then refused; only the page event depends on the
  // check.
  gtk_window_present(window_);
  if (!is_screen_id(screen)) return;
  const std::string script =
      std::string("window.dispatchEvent(new CustomEvent('") + kShowScreenEvent + "', {detail: '" + screen + "'}));";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace quarn::shell

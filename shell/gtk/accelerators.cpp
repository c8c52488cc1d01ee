/*
 * Binds key combinations to actions on the window, in two steps: each action gets its handler in
 * the window's action map, then the table ties keys to it by name. Zooming reads the view's
 * current level and sets the next, so no level is stored here. The handlers hold plain pointers to
 * the window and view, which must outlive the actions.
 */
#include "shell/gtk/accelerators.h"

#include <array>

#include "shell/zoom_levels.h"

namespace quarn::shell {

namespace {

struct Shortcut {
  const char* action;                 // a window action ("win.…")
  // Room for five keys and the closing null; win.stay fills it completely, so a sixth key needs a
  // larger array.
  std::array<const char*, 6> accels;  // null-terminated
};

// Ctrl+Q and Ctrl+W both close the one window, exactly as its close button does; the program
// ends with it. The "stay" keys are bound so the web view never sees them.
constexpr std::array kShortcuts{
    Shortcut{"win.quit", {"<Control>q", nullptr}},
    Shortcut{"win.close", {"<Control>w", nullptr}},
    Shortcut{"win.zoom-in", {"<Control>equal", "<Control>plus", "<Control>KP_Add", nullptr}},
    Shortcut{"win.zoom-out", {"<Control>minus", "<Control>KP_Subtract", nullptr}},
    Shortcut{"win.zoom-reset", {"<Control>0", "<Control>KP_0", nullptr}},
    Shortcut{"win.stay", {"F5", "<Control>r", "<Control><Shift>r", "<Control>F5", "Reload", nullptr}},
    Shortcut{"win.stay-history", {"<Alt>Left", "<Alt>Right", "<Alt>Home", "Back", "Forward", nullptr}},
};

void close_window(GSimpleAction*, GVariant*, gpointer window) { gtk_window_close(GTK_WINDOW(window)); }

// The direction is 1 for in, -1 for out and 0 for a return to 1.0, whatever the current level.
void zoom(WebKitWebView* view, int direction) {
  const double level = webkit_web_view_get_zoom_level(view);
  webkit_web_view_set_zoom_level(view, direction == 0 ? 1.0 : next_zoom_level(level, direction));
}

void add_action(GActionMap* map, const char* name, GCallback activate, gpointer data) {
  GSimpleAction* action = g_simple_action_new(name, nullptr);
  g_signal_connect(action, "activate", activate, data);
  g_action_map_add_action(map, G_ACTION(action));
  // The map holds its own reference, so the one from creation is given up here.
  g_object_unref(action);
}

}  // namespace

void install_accelerators(GtkApplication* app, GtkApplicationWindow* window, WebKitWebView* view) {
  // Names are added without a prefix; GTK reaches a window's actions as "win." plus the name,
  // which is how the table must spell them.
  GActionMap* map = G_ACTION_MAP(window);
  add_action(map, "quit", G_CALLBACK(close_window), window);
  add_action(map, "close", G_CALLBACK(close_window), window);
  add_action(map, "zoom-in", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer v) { zoom(WEBKIT_WEB_VIEW(v), 1); }),
             view);
  add_action(map, "zoom-out", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer v) { zoom(WEBKIT_WEB_VIEW(v), -1); }),
             view);
  add_action(map, "zoom-reset", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer v) { zoom(WEBKIT_WEB_VIEW(v), 0); }),
             view);
  // An empty handler is enough: the action exists and is enabled, so its keys count as handled.
  add_action(map, "stay", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer) {}), nullptr);
  add_action(map, "stay-history", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer) {}), nullptr);
  for (const Shortcut& shortcut : kShortcuts) {
    gtk_application_set_accels_for_action(app, shortcut.action, shortcut.accels.data());
  }
}

}  // namespace quarn::shell

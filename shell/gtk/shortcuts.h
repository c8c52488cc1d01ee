#pragma once
// The window's keyboard shortcuts (shell/shortcut_rules.h) as GTK accelerators of window actions.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quarn::shell {

void install_shortcuts(GtkApplication* app, GtkApplicationWindow* window, WebKitWebView* view);

}  // namespace quarn::shell

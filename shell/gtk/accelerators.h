#pragma once
// The window's keyboard shortcuts: quit and close, page zoom, and the browser keys that would
// reload the page or walk its history, which here do nothing.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quarn::shell {

void install_accelerators(GtkApplication* app, GtkApplicationWindow* window, WebKitWebView* view);

}  // namespace quarn::shell

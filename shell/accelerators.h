#pragma once
// The window's keyboard shortcuts: quit and close, page zoom, and the browser keys that would
// reload the page or walk its history, which here do nothing.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quarn::shell {

void install_accelerators(GtkApplication* app, GtkApplicationWindow* window, WebKitWebView* view);

// The zoom level one step in (`direction` 1) or out (-1) from `level`, on a browser's ladder
// from 50 % to 200 %; `level` itself at either end.
double next_zoom_level(double level, int direction);

}  // namespace quarn::shell

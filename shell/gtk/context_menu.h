#pragma once
// The web view's right-click menu: the edit actions in a text field, nothing anywhere else. The
// default menu's Back, Forward, Reload and Inspect have no place in an application window.
#include <webkit2/webkit2.h>

namespace quarn::shell {

void limit_context_menu(WebKitWebView* view);

}  // namespace quarn::shell

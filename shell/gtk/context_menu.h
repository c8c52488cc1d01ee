#pragma once
// The web view's right-click menu (shell/context_menu_rules.h) on WebKitGTK's context-menu signal.
#include <webkit2/webkit2.h>

namespace quarn::shell {

void limit_context_menu(WebKitWebView* view);

}  // namespace quarn::shell

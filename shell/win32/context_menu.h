#pragma once
// The page's right-click menu (shell/context_menu_rules.h) on WebView2's ContextMenuRequested.
#include "shell/win32/webview2_sdk.h"

namespace quarn::shell::win32 {

void keep_edit_items(ICoreWebView2ContextMenuRequestedEventArgs* args);

}  // namespace quarn::shell::win32

#pragma once
// The page's context menu (ContextMenuRequested): in a text field it keeps only the edit items;
// anywhere else there is none, as a desktop program's window has no browser menu.
#include "shell/win32/webview2_sdk.h"

namespace quarn::shell::win32 {

void keep_edit_items(ICoreWebView2ContextMenuRequestedEventArgs* args);

}  // namespace quarn::shell::win32

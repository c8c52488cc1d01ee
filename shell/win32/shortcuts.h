#pragma once
// The window's keyboard shortcuts (shell/shortcut_rules.h) as WebView2 reports keys
// (AcceleratorKeyPressed): a virtual key and the modifiers held.
#include <windows.h>

#include "shell/shortcut_rules.h"

namespace quarn::shell::win32 {

// The shortcut a key press is, given the virtual key and whether Ctrl, Shift and Alt are held.
Shortcut shortcut_for(UINT key, bool control, bool shift, bool alt);

}  // namespace quarn::shell::win32

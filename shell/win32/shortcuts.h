#pragma once
// The window's keyboard shortcuts, as WebView2 reports keys (AcceleratorKeyPressed): the same keys
// as on Linux. Ctrl+Q and Ctrl+W close the window; Ctrl with =, +, - or 0 walks the zoom ladder;
// reload and history keys do nothing, so the page is never reloaded or left by a key.
#include <windows.h>

namespace quarn::shell::win32 {

enum class Shortcut { none, close, zoom_in, zoom_out, zoom_reset, stay };

// The shortcut a key press is, given the virtual key and whether Ctrl, Shift and Alt are held.
Shortcut shortcut_for(UINT key, bool control, bool shift, bool alt);

}  // namespace quarn::shell::win32

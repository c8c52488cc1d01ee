/*
 * Sorts a key press into a shortcut by testing the keys that ignore modifiers first, then the Alt
 * combinations, then the Ctrl ones.
 */
#include "shell/win32/shortcuts.h"

namespace quarn::shell::win32 {

Shortcut shortcut_for(UINT key, bool control, bool shift, bool alt) {
  if (key == VK_F5 || key == VK_BROWSER_REFRESH || key == VK_BROWSER_BACK || key == VK_BROWSER_FORWARD) {
    return Shortcut::stay;
  }
  if (alt && !control && (key == VK_LEFT || key == VK_RIGHT || key == VK_HOME)) return Shortcut::stay;
  // AltGr arrives as Ctrl+Alt, so rejecting Alt here keeps characters typed with it from matching
  // the Ctrl keys below.
  if (!control || alt) return Shortcut::none;
  switch (key) {
    case 'Q':
    case 'W':
      return shift ? Shortcut::none : Shortcut::close;
    case 'R':
      return Shortcut::stay;
    case VK_OEM_PLUS:  // "=" and, with Shift, "+"
    case VK_ADD:
      return Shortcut::zoom_in;
    case VK_OEM_MINUS:
    case VK_SUBTRACT:
      return Shortcut::zoom_out;
    case '0':
    case VK_NUMPAD0:
      return Shortcut::zoom_reset;
    default:
      return Shortcut::none;
  }
}

}  // namespace quarn::shell::win32

#include "shell/win32/shortcuts.h"

#include <optional>

namespace quarn::shell::win32 {

namespace {

// The table's name for a virtual key, or none for a key the table does not speak of.
std::optional<Key> key_named(UINT key, bool shift) {
  switch (key) {
    case 'Q':
      return Key::q;
    case 'W':
      return Key::w;
    case 'R':
      return Key::r;
    case VK_OEM_PLUS:  // "=" and, with Shift, "+"
      return shift ? Key::plus : Key::equal;
    case VK_ADD:
      return Key::keypad_add;
    case VK_OEM_MINUS:
      return Key::minus;
    case VK_SUBTRACT:
      return Key::keypad_subtract;
    case '0':
      return Key::zero;
    case VK_NUMPAD0:
      return Key::keypad_zero;
    case VK_F5:
      return Key::f5;
    case VK_BROWSER_REFRESH:
      return Key::reload;
    case VK_BROWSER_BACK:
      return Key::back;
    case VK_BROWSER_FORWARD:
      return Key::forward;
    case VK_LEFT:
      return Key::left;
    case VK_RIGHT:
      return Key::right;
    case VK_HOME:
      return Key::home;
    default:
      return std::nullopt;
  }
}

}  // namespace

Shortcut shortcut_for(UINT key, bool control, bool shift, bool alt) {
  const std::optional<Key> named = key_named(key, shift);
  if (!named) return Shortcut::none;
  // The Shift that makes "=" a "+" is the key's, not a modifier of the shortcut.
  const bool shift_held = shift && named != Key::plus;
  return shell::shortcut_for(*named, {.control = control, .shift = shift_held, .alt = alt});
}

}  // namespace quarn::shell::win32

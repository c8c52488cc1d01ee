/*
 * Finds the shortcut for a key press in one constant table and works out the zoom level that a
 * shortcut leads to. key_bindings() and shortcut_for() read the same table, so a platform that
 * registers accelerators up front and one that asks per key press agree. No state is kept here:
 * the caller passes in the current zoom level and gets the new one back.
 */
#include "shell/shortcut_rules.h"

#include <array>

#include "shell/zoom_levels.h"

namespace quarn::shell {

namespace {

constexpr Modifiers kNone{};
constexpr Modifiers kControl{.control = true};
constexpr Modifiers kControlShift{.control = true, .shift = true};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kAlt{.alt = true};
constexpr Modifiers kAltShift{.shift = true, .alt = true};

// Each pair of key and modifiers stands here once. shortcut_for() would stop at the first of two
// equal pairs, while a caller walking key_bindings() would meet both.
constexpr std::array kBindings{
    KeyBinding{Key::q, kControl, Shortcut::close},
    KeyBinding{Key::w, kControl, Shortcut::close},
    KeyBinding{Key::equal, kControl, Shortcut::zoom_in},
    KeyBinding{Key::plus, kControl, Shortcut::zoom_in},
    KeyBinding{Key::keypad_add, kControl, Shortcut::zoom_in},
    KeyBinding{Key::minus, kControl, Shortcut::zoom_out},
    KeyBinding{Key::keypad_subtract, kControl, Shortcut::zoom_out},
    KeyBinding{Key::zero, kControl, Shortcut::zoom_reset},
    KeyBinding{Key::keypad_zero, kControl, Shortcut::zoom_reset},
    // A browser engine also zooms with Shift held (Ctrl+Shift+- and Ctrl+Shift+0 on layouts where
    // Shift leaves the key as it is), so the window takes those too rather than leave them to it.
    KeyBinding{Key::minus, kControlShift, Shortcut::zoom_out},
    KeyBinding{Key::keypad_subtract, kControlShift, Shortcut::zoom_out},
    KeyBinding{Key::zero, kControlShift, Shortcut::zoom_reset},
    KeyBinding{Key::keypad_zero, kControlShift, Shortcut::zoom_reset},
    // Shift+F5 and Ctrl+Shift+F5 reload past the cache in a browser engine.
    KeyBinding{Key::f5, kNone, Shortcut::stay},
    KeyBinding{Key::f5, kShift, Shortcut::stay},
    KeyBinding{Key::f5, kControl, Shortcut::stay},
    KeyBinding{Key::f5, kControlShift, Shortcut::stay},
    KeyBinding{Key::r, kControl, Shortcut::stay},
    KeyBinding{Key::r, kControlShift, Shortcut::stay},
    KeyBinding{Key::reload, kNone, Shortcut::stay},
    KeyBinding{Key::left, kAlt, Shortcut::stay},
    KeyBinding{Key::right, kAlt, Shortcut::stay},
    KeyBinding{Key::home, kAlt, Shortcut::stay},
    KeyBinding{Key::left, kAltShift, Shortcut::stay},
    KeyBinding{Key::right, kAltShift, Shortcut::stay},
    KeyBinding{Key::home, kAltShift, Shortcut::stay},
    KeyBinding{Key::back, kNone, Shortcut::stay},
    KeyBinding{Key::forward, kNone, Shortcut::stay},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const KeyBinding> key_bindings() { return kBindings; }

Shortcut shortcut_for(Key key, Modifiers held) {
  for (const KeyBinding& binding : kBindings) {
    // All three modifiers must agree: Ctrl+Q closes, but Ctrl+Shift+Q finds no entry and yields
    // none.
    if (binding.key == key && binding.held == held) return binding.shortcut;
  }
  return Shortcut::none;
}

double zoom_level_after(Shortcut shortcut, double level) {
  switch (shortcut) {
    case Shortcut::zoom_in:
      return next_zoom_level(level, 1);
    case Shortcut::zoom_out:
      return next_zoom_level(level, -1);
    case Shortcut::zoom_reset:
      // A reset skips the ladder, so it gives 1.0 whatever `level` was.
      return 1.0;
    default:
      return level;
  }
}

}  // namespace quarn::shell

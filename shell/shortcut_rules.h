#pragma once
// The window's keyboard shortcuts, the same on every platform: Ctrl+Q and Ctrl+W close the one
// window (the program ends with it), Ctrl with =, +, - or 0 walks the zoom ladder, and the keys a
// browser would reload the page or walk its history with do nothing, so that the page is never
// reloaded or left by a key. A platform names its key codes by Key and carries out the Shortcut.
#include <span>

namespace quarn::shell {

// The keys the table speaks of, by what they type or are: a platform maps its own key codes here.
// `plus` is the key that types "+", so on a layout where that takes Shift the platform passes the
// key without Shift, as the keyboard's own level consumes it.
enum class Key {
  q,
  w,
  r,
  equal,
  plus,
  minus,
  zero,
  keypad_add,
  keypad_subtract,
  keypad_zero,
  f5,
  reload,  // the keyboard's own browser keys
  back,
  forward,
  left,
  right,
  home,
};

// The modifiers held with a key; a binding matches only its own, exactly.
struct Modifiers {
  bool control = false;
  bool shift = false;
  bool alt = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

enum class Shortcut { none, close, zoom_in, zoom_out, zoom_reset, stay };

struct KeyBinding {
  Key key;
  Modifiers held;
  Shortcut shortcut;
};

// Every key the window binds: a platform that registers its accelerators up front walks this.
std::span<const KeyBinding> key_bindings();

// The shortcut a key press is, or Shortcut::none when it is the page's.
Shortcut shortcut_for(Key key, Modifiers held);

// The zoom level a zoom shortcut leads to from `level`: one step in or out on the ladder
// (shell/zoom_levels.h), or back to 100 %. Any other shortcut leaves `level` as it is.
double zoom_level_after(Shortcut shortcut, double level);

}  // namespace quarn::shell

// The window's keys by their portable names, and where the zoom keys lead.
#include <gtest/gtest.h>

#include "shell/shortcut_rules.h"

namespace quarn::shell {
namespace {

// The sets of held keys the table uses. Members left out of an initializer keep their defaults,
// and the named ones must follow the order in which Modifiers declares them: control, shift, alt.
constexpr Modifiers kNone{};
constexpr Modifiers kCtrl{.control = true};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kAlt{.alt = true};
constexpr Modifiers kCtrlShift{.control = true, .shift = true};
constexpr Modifiers kCtrlAlt{.control = true, .alt = true};
constexpr Modifiers kAltShift{.shift = true, .alt = true};

// The held keys must match a binding exactly, so an extra modifier can undo it: Ctrl+Q closes,
// Ctrl+Shift+Q does nothing. Zooming out, resetting and reloading accept Shift as well, each as a
// combination of its own.
TEST(ShortcutRules, KeyTable) {
  struct Case {
    const char* what;
    Key key;
    Modifiers held;
    // none marks a combination that is no shortcut, such as a letter typed alone; stay is a
    // separate answer, given for the reload, back, forward and Alt+Home keys.
    Shortcut expected;
  };
  const Case cases[] = {
      {"Ctrl+Q", Key::q, kCtrl, Shortcut::close},
      {"Ctrl+W", Key::w, kCtrl, Shortcut::close},
      {"Q alone types", Key::q, kNone, Shortcut::none},
      {"Ctrl+Shift+Q is not close", Key::q, kCtrlShift, Shortcut::none},
      {"Ctrl+Alt+W (AltGr on some layouts)", Key::w, kCtrlAlt, Shortcut::none},
      {"Ctrl+=", Key::equal, kCtrl, Shortcut::zoom_in},
      {"Ctrl++", Key::plus, kCtrl, Shortcut::zoom_in},
      {"Ctrl+keypad +", Key::keypad_add, kCtrl, Shortcut::zoom_in},
      {"Ctrl+-", Key::minus, kCtrl, Shortcut::zoom_out},
      {"Ctrl+keypad -", Key::keypad_subtract, kCtrl, Shortcut::zoom_out},
      {"Ctrl+0", Key::zero, kCtrl, Shortcut::zoom_reset},
      {"Ctrl+keypad 0", Key::keypad_zero, kCtrl, Shortcut::zoom_reset},
      {"Ctrl+Shift+-", Key::minus, kCtrlShift, Shortcut::zoom_out},
      {"Ctrl+Shift+keypad -", Key::keypad_subtract, kCtrlShift, Shortcut::zoom_out},
      {"Ctrl+Shift+0", Key::zero, kCtrlShift, Shortcut::zoom_reset},
      {"Ctrl+Shift+keypad 0", Key::keypad_zero, kCtrlShift, Shortcut::zoom_reset},
      {"= alone types", Key::equal, kNone, Shortcut::none},
      {"- alone types", Key::minus, kNone, Shortcut::none},
      {"0 alone types", Key::zero, kNone, Shortcut::none},
      {"F5", Key::f5, kNone, Shortcut::stay},
      {"Ctrl+F5", Key::f5, kCtrl, Shortcut::stay},
      {"Shift+F5", Key::f5, kShift, Shortcut::stay},
      {"Ctrl+Shift+F5", Key::f5, kCtrlShift, Shortcut::stay},
      {"Ctrl+R", Key::r, kCtrl, Shortcut::stay},
      {"Ctrl+Shift+R", Key::r, kCtrlShift, Shortcut::stay},
      {"R alone types", Key::r, kNone, Shortcut::none},
      {"the keyboard's reload key", Key::reload, kNone, Shortcut::stay},
      {"the keyboard's back key", Key::back, kNone, Shortcut::stay},
      {"the keyboard's forward key", Key::forward, kNone, Shortcut::stay},
      {"Alt+Left", Key::left, kAlt, Shortcut::stay},
      {"Alt+Right", Key::right, kAlt, Shortcut::stay},
      {"Alt+Home", Key::home, kAlt, Shortcut::stay},
      {"Alt+Shift+Left", Key::left, kAltShift, Shortcut::stay},
      {"Alt+Shift+Right", Key::right, kAltShift, Shortcut::stay},
      {"Alt+Shift+Home", Key::home, kAltShift, Shortcut::stay},
      {"Left alone moves the caret", Key::left, kNone, Shortcut::none},
      {"Shift+Left selects", Key::left, kShift, Shortcut::none},
      {"Ctrl+Left moves by word", Key::left, kCtrl, Shortcut::none},
      {"Home alone moves the caret", Key::home, kNone, Shortcut::none},
  };
  for (const Case& c : cases) EXPECT_EQ(shortcut_for(c.key, c.held), c.expected) << c.what;
}

// A platform that registers accelerators up front gets each key once, so no key can stand for two
// shortcuts depending on which platform reads the table.
TEST(ShortcutRules, EachKeyIsBoundOnce) {
  const auto bindings = key_bindings();
  for (auto first = bindings.begin(); first != bindings.end(); ++first) {
    // Starting one past first compares each pair once and never an entry with itself.
    for (auto second = first + 1; second != bindings.end(); ++second) {
      // Key and modifiers must both match to count as a repeat. Ctrl+minus and Ctrl+Shift+minus
      // share a key but are two bindings, even though both zoom out.
      EXPECT_FALSE(first->key == second->key && first->held == second->held)
          << "key " << static_cast<int>(first->key) << " is bound twice";
    }
  }
}

// A level very near a step counts as being on it. From 1.098 the next step up would be 1.1, a
// change of 0.002 that nobody would see, so the key goes on to 1.25; likewise 0.903 goes to 0.8,
// not 0.9. From 1.2, clearly between steps, the neighbours 1.25 and 1.1 are used.
TEST(ShortcutRules, TheZoomKeysWalkTheLadder) {
  struct Case {
    const char* what;
    Shortcut shortcut;
    // Zoom factors before and after the key, where 1.0 is 100 %. Zooming in from 3.0 gives 2.0, so
    // the result can be lower than the start when the level lies outside the ladder.
    double level, expected;
  };
  const Case cases[] = {
      {"in from 100 %", Shortcut::zoom_in, 1.0, 1.1},
      {"out from 100 %", Shortcut::zoom_out, 1.0, 0.9},
      {"in from between two steps", Shortcut::zoom_in, 1.2, 1.25},
      {"out from between two steps", Shortcut::zoom_out, 1.2, 1.1},
      {"in from a hair below a step goes past it", Shortcut::zoom_in, 1.098, 1.25},
      {"out from a hair above a step goes past it", Shortcut::zoom_out, 0.903, 0.8},
      {"in at the top stays", Shortcut::zoom_in, 2.0, 2.0},
      {"out at the bottom stays", Shortcut::zoom_out, 0.5, 0.5},
      {"in from beyond the top comes back to it", Shortcut::zoom_in, 3.0, 2.0},
      {"reset from anywhere", Shortcut::zoom_reset, 1.75, 1.0},
      {"close leaves the level", Shortcut::close, 1.25, 1.25},
      {"stay leaves the level", Shortcut::stay, 0.67, 0.67},
  };
  // EXPECT_DOUBLE_EQ allows only a few units in the last place, so the expected numbers have to be
  // the ladder's own steps. Shortcuts that do not zoom hand the level back, so a caller need not
  // sort them out first.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(zoom_level_after(c.shortcut, c.level), c.expected) << c.what;
}

}  // namespace
}  // namespace quarn::shell

// The window's keys as WebView2 reports them: virtual keys and the modifiers held.
#include <gtest/gtest.h>

#include "shell/win32/shortcuts.h"

namespace quarn::shell::win32 {
namespace {

// The exact set of modifiers matters: Ctrl+Q closes while Ctrl+Shift+Q and Ctrl+Alt+W do not.
// Windows reports AltGr as Ctrl+Alt, so accepting that pair would close the window on someone
// typing a character.
TEST(Shortcuts, KeyTable) {
  // One bit each, so combinations stay distinct: ctrl | shift is 3 and ctrl | alt is 5.
  enum Held { none = 0, ctrl = 1, shift = 2, alt = 4 };
  struct Case {
    const char* what;
    UINT key;
    // An int, because joining two of the enumerators with | gives an int, not a Held.
    int held;
    Shortcut expected;
  };
  // Shift is allowed with the plus key, because typing a plus on it takes Shift. The stay rows are
  // keys a browser would use to reload or leave the page.
  const Case cases[] = {
      {"Ctrl+Q", 'Q', ctrl, Shortcut::close},
      {"Ctrl+W", 'W', ctrl, Shortcut::close},
      {"Ctrl+Shift+Q is not close", 'Q', ctrl | shift, Shortcut::none},
      {"Q alone", 'Q', none, Shortcut::none},
      {"Alt+Q", 'Q', alt, Shortcut::none},
      {"Ctrl+Alt+W (AltGr on some layouts)", 'W', ctrl | alt, Shortcut::none},
      {"Ctrl+=", VK_OEM_PLUS, ctrl, Shortcut::zoom_in},
      {"Ctrl++ (Shift+=)", VK_OEM_PLUS, ctrl | shift, Shortcut::zoom_in},
      {"Ctrl+keypad +", VK_ADD, ctrl, Shortcut::zoom_in},
      {"Ctrl+-", VK_OEM_MINUS, ctrl, Shortcut::zoom_out},
      {"Ctrl+keypad -", VK_SUBTRACT, ctrl, Shortcut::zoom_out},
      {"Ctrl+0", '0', ctrl, Shortcut::zoom_reset},
      {"Ctrl+keypad 0", VK_NUMPAD0, ctrl, Shortcut::zoom_reset},
      {"= alone types", VK_OEM_PLUS, none, Shortcut::none},
      {"0 alone types", '0', none, Shortcut::none},
      {"F5", VK_F5, none, Shortcut::stay},
      {"Ctrl+F5", VK_F5, ctrl, Shortcut::stay},
      {"Ctrl+R", 'R', ctrl, Shortcut::stay},
      {"Ctrl+Shift+R", 'R', ctrl | shift, Shortcut::stay},
      {"the browser's refresh key", VK_BROWSER_REFRESH, none, Shortcut::stay},
      {"the browser's back key", VK_BROWSER_BACK, none, Shortcut::stay},
      {"the browser's forward key", VK_BROWSER_FORWARD, none, Shortcut::stay},
      {"Alt+Left", VK_LEFT, alt, Shortcut::stay},
      {"Alt+Right", VK_RIGHT, alt, Shortcut::stay},
      {"Alt+Home", VK_HOME, alt, Shortcut::stay},
      {"Left alone moves the caret", VK_LEFT, none, Shortcut::none},
      {"Ctrl+Left moves by word", VK_LEFT, ctrl, Shortcut::none},
      {"Ctrl+C is the page's", 'C', ctrl, Shortcut::none},
      {"Ctrl+V is the page's", 'V', ctrl, Shortcut::none},
  };
  for (const Case& c : cases) {
    // Each mask is nonzero when that key is held: for 5, ctrl gives 1, shift 0 and alt 4, so Ctrl
    // and Alt are down.
    EXPECT_EQ(shortcut_for(c.key, c.held & ctrl, c.held & shift, c.held & alt), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace quarn::shell::win32

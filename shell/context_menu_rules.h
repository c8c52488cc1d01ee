#pragma once
// The page's right-click menu, the same on every platform: a desktop program's window has no
// browser menu (Back, Reload, Inspect and the like have no place in it), so there is a menu only
// in an editable field, and there it holds only the edit actions. A platform names the items its
// web view offers by MenuItem and removes what is not kept.

namespace quarn::shell {

enum class MenuItem { cut, copy, paste, select_all, other };

// Whether a right click opens a menu at all: `editable` is whether it was in an editable field.
bool offers_context_menu(bool editable);

// Whether an item of the menu in an editable field stays in it.
bool keeps_menu_item(MenuItem item);

}  // namespace quarn::shell

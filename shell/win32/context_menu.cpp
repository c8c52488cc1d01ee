/*
 * Cuts WebView2's own context menu down to the items the shared rules keep, or suppresses it where
 * the rules offer none. Item names become MenuItem values first, so the rules need to know nothing
 * of WebView2.
 */
#include "shell/win32/context_menu.h"

#include <string>

#include "shell/context_menu_rules.h"
#include "shell/win32/wide_text.h"

namespace quarn::shell::win32 {

namespace {

// WebView2 names its items; these are the names of the edit actions.
MenuItem item_named(const std::string& name) {
  if (name == "cut") return MenuItem::cut;
  if (name == "copy") return MenuItem::copy;
  if (name == "paste") return MenuItem::paste;
  if (name == "selectAll") return MenuItem::select_all;
  return MenuItem::other;
}

}  // namespace

void keep_edit_items(ICoreWebView2ContextMenuRequestedEventArgs* args) {
  ComPtr<ICoreWebView2ContextMenuTarget> target;
  BOOL editable = FALSE;
  const bool read = SUCCEEDED(args->get_ContextMenuTarget(&target)) && SUCCEEDED(target->get_IsEditable(&editable));
  // A target that cannot be read is treated like one the rules give no menu.
  if (!read || !offers_context_menu(editable != FALSE)) {
    args->put_Handled(TRUE);  // no menu at all
    return;
  }
  ComPtr<ICoreWebView2ContextMenuItemCollection> items;
  UINT32 count = 0;
  if (FAILED(args->get_MenuItems(&items)) || FAILED(items->get_Count(&count))) return;
  // Backwards, because a removal moves the later items down: of 3 items, removing index 2 leaves 0
  // and 1 in place. Testing before the decrement ends the loop at once for a count of 0, although
  // the index is unsigned.
  for (UINT32 index = count; index-- > 0;) {
    ComPtr<ICoreWebView2ContextMenuItem> item;
    LPWSTR name = nullptr;
    if (SUCCEEDED(items->GetValueAtIndex(index, &item)) && SUCCEEDED(item->get_Name(&name)) &&
        !keeps_menu_item(item_named(take_co_string(name)))) {
      items->RemoveValueAtIndex(index);
    }
  }
}

}  // namespace quarn::shell::win32

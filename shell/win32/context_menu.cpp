/*
 * Trims the view's context menu down to editing commands, or suppresses it, in one pass over the
 * event's own arguments.
 */
#include "shell/win32/context_menu.h"

#include <string>

#include "shell/win32/wide_text.h"

namespace quarn::shell::win32 {

namespace {

bool is_edit_item(const std::string& name) {
  return name == "cut" || name == "copy" || name == "paste" || name == "selectAll";
}

}  // namespace

void keep_edit_items(ICoreWebView2ContextMenuRequestedEventArgs* args) {
  ComPtr<ICoreWebView2ContextMenuTarget> target;
  BOOL editable = FALSE;
  if (FAILED(args->get_ContextMenuTarget(&target)) || FAILED(target->get_IsEditable(&editable)) || !editable) {
    // A target that cannot be read counts as not editable. Handled with no menu of our own means
    // none appears.
    args->put_Handled(TRUE);
    return;
  }
  ComPtr<ICoreWebView2ContextMenuItemCollection> items;
  UINT32 count = 0;
  if (FAILED(args->get_MenuItems(&items)) || FAILED(items->get_Count(&count))) return;
  // Runs from the last index down because a removal shifts later items: with three items, removing
  // 2 leaves 0 and 1 in place.
  for (UINT32 index = count; index-- > 0;) {
    ComPtr<ICoreWebView2ContextMenuItem> item;
    LPWSTR name = nullptr;
    if (SUCCEEDED(items->GetValueAtIndex(index, &item)) && SUCCEEDED(item->get_Name(&name)) &&
        !is_edit_item(take_co_string(name))) {
      items->RemoveValueAtIndex(index);
    }
  }
}

}  // namespace quarn::shell::win32

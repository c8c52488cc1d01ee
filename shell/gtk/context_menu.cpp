/*
 * Trims the web view's context menu each time it is about to open, by the stock action of each
 * item.
 */
#include "shell/gtk/context_menu.h"

namespace quarn::shell {

namespace {

bool is_edit_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return true;
    default:
      return false;
  }
}

// Returns TRUE (no menu) outside editable fields; in one, keeps only the edit actions.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
  if (!webkit_hit_test_result_context_is_editable(hit)) return TRUE;
  // Removing an item changes the menu's own list, so the loop walks a copy. The copy holds plain
  // pointers, so g_list_free leaves the items alone.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* entry = items; entry; entry = entry->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(entry->data);
    if (!is_edit_action(webkit_context_menu_item_get_stock_action(item))) webkit_context_menu_remove(menu, item);
  }
  g_list_free(items);
  // TRUE suppresses the menu, so one left without items does not open.
  return webkit_context_menu_get_n_items(menu) == 0;
}

}  // namespace

void limit_context_menu(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace quarn::shell

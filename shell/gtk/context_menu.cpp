/*
 * Cuts WebKit's right-click menu down to what the shared menu rules allow: the signal handler asks
 * them whether a menu is offered at all, then translates each entry's stock action and removes
 * those the rules do not keep.
 */
#include "shell/gtk/context_menu.h"

#include <array>

#include "shell/context_menu_rules.h"

namespace quarn::shell {

namespace {

struct Named {
  WebKitContextMenuAction action;
  MenuItem item;
};

constexpr std::array kEditActions{
    Named{WEBKIT_CONTEXT_MENU_ACTION_CUT, MenuItem::cut},
    Named{WEBKIT_CONTEXT_MENU_ACTION_COPY, MenuItem::copy},
    Named{WEBKIT_CONTEXT_MENU_ACTION_PASTE, MenuItem::paste},
    Named{WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, MenuItem::select_all},
};

MenuItem item_of(WebKitContextMenuAction action) {
  for (const Named& named : kEditActions) {
    if (named.action == action) return named.item;
  }
  // Actions outside the table, whatever they do, reach the rules as `other`.
  return MenuItem::other;
}

// Returns TRUE (no menu) where the rule offers none, or when nothing of it is kept.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
  if (!offers_context_menu(webkit_hit_test_result_context_is_editable(hit))) return TRUE;
  // Removing an entry changes the list the menu owns, so the loop walks a shallow copy whose links
  // stay valid.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* entry = items; entry; entry = entry->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(entry->data);
    if (!keeps_menu_item(item_of(webkit_context_menu_item_get_stock_action(item)))) {
      webkit_context_menu_remove(menu, item);
    }
  }
  g_list_free(items);
  return webkit_context_menu_get_n_items(menu) == 0;
}

}  // namespace

void limit_context_menu(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace quarn::shell

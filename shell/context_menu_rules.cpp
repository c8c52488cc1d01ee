/*
 * Pure right-click menu checks, without state, platform calls or order.
 */
#include "shell/context_menu_rules.h"

namespace quarn::shell {

bool offers_context_menu(bool editable) { return editable; }

bool keeps_menu_item(MenuItem item) { return item != MenuItem::other; }

}  // namespace quarn::shell

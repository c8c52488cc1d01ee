#pragma once
// Camera and microphone: WebKitGTK has no prompt of its own, so the program asks the user.
#include <webkit2/webkit2.h>

namespace quarn::shell {

// Connects the view's permission-request handler: user-media requests from the program's own page
// are put to the user in a dialog; every other request is denied.
void ask_user_for_media(WebKitWebView* view, GtkWindow* parent);

}  // namespace quarn::shell

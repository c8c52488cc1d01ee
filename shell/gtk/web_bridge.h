#pragma once
// Carries the page's command calls from the web view to the command router, and their answers back.
#include <webkit2/webkit2.h>

#include "shell/command_router.h"

namespace quarn::shell {

class WebBridge {
 public:
  explicit WebBridge(CommandRouter& router) : router_(router) {}

  // Injects the bridge and link-click scripts into `view`'s own pages and listens for its calls.
  void attach(WebKitWebView* view, WebKitUserContentManager* content);

 private:
  static gboolean on_message(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply,
                             gpointer self);
  void handle_message(JSCValue* message, WebKitScriptMessageReply* reply);

  CommandRouter& router_;
  WebKitWebView* view_ = nullptr;
};

}  // namespace quarn::shell

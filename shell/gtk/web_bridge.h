#pragma once
// The bridge's message channel on WebKitGTK: a script message handler with reply. It carries the
// page's calls from the web view to the engine, and their answers back.
#include <webkit2/webkit2.h>

#include <string>

#include "shell/engine_base.h"

namespace quarn::shell {

class WebBridge {
 public:
  explicit WebBridge(EngineBase& engine) : engine_(engine) {}
  WebBridge(const WebBridge&) = delete;
  WebBridge& operator=(const WebBridge&) = delete;

  // Injects the engine's page scripts into `view`'s own pages and listens for its calls.
  void attach(WebKitWebView* view, WebKitUserContentManager* content);

  // Answers a call this bridge handed to the engine.
  void post_reply(Exchange& call, const std::string& reply);

 private:
  static gboolean on_message(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply,
                             gpointer self);
  void handle_message(JSCValue* message, WebKitScriptMessageReply* reply);

  EngineBase& engine_;
  WebKitWebView* view_ = nullptr;
};

}  // namespace quarn::shell

#include "shell/gtk/web_bridge.h"

#include <memory>
#include <optional>
#include <string>

#include "shell/app_config.h"
#include "shell/gtk/c_callback.h"

namespace quarn::shell {

namespace {

constexpr const char* kChannel = "quarn";

// A call the page waits on until the engine answers it. Only the reply is kept across the wait, not
// the message's value or its JavaScript context (see post_reply).
struct MessageReply final : Exchange {
  explicit MessageReply(WebKitScriptMessageReply* reply) : reply(webkit_script_message_reply_ref(reply)) {}
  ~MessageReply() override { webkit_script_message_reply_unref(reply); }
  MessageReply(const MessageReply&) = delete;
  MessageReply& operator=(const MessageReply&) = delete;

  WebKitScriptMessageReply* reply;
};

WebKitUserScript* app_page_script(const char* source) {
  const std::string app_pages = std::string(kAppOrigin) + "/*";
  const char* const allow_list[] = {app_pages.c_str(), nullptr};
  return webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
}

}  // namespace

void WebBridge::attach(WebKitWebView* view, WebKitUserContentManager* content) {
  view_ = view;
  for (const std::string& source : engine_.page_scripts()) {
    WebKitUserScript* script = app_page_script(source.c_str());
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannel, nullptr);
  // The detail after `::` repeats kChannel as a literal: change both together, or calls stop
  // arriving.
  g_signal_connect(content, "script-message-with-reply-received::quarn", G_CALLBACK(on_message), this);
}

void WebBridge::post_reply(Exchange& call, const std::string& reply) {
  auto& held = static_cast<MessageReply&>(call);
  // The reply text goes back as the reply's error message, which WebKit carries to the page as plain
  // text and the page's channel reads from the rejection. A JavaScript value given as the reply is
  // read by WebKit in a context of its own, which it shares between messages and replaces, with its
  // JavaScript machine, after ten idle seconds: a value made in any other context (the message's,
  // answered after a long wait, or one the program keeps) is read across two machines, which corrupts
  // their string tables and heaps. The window crashed inside the reply both ways, after idle waits
  // and on large answers; the public API offers no way to make a value in WebKit's own context.
  webkit_script_message_reply_return_error_message(held.reply, reply.c_str());
}

gboolean WebBridge::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                               gpointer self) {
  shielded([&] { static_cast<WebBridge*>(self)->handle_message(message, reply); });
  return TRUE;
}

void WebBridge::handle_message(JSCValue* message, WebKitScriptMessageReply* reply) {
  auto call = std::make_unique<MessageReply>(reply);
  // The signal does not say which page sent the message: the engine judges the view's address.
  const char* uri = webkit_web_view_get_uri(view_);
  std::optional<std::string> text;
  if (jsc_value_is_string(message)) {
    char* raw = jsc_value_to_string(message);
    text = raw;
    g_free(raw);
  }
  engine_.on_message(std::move(call), uri ? uri : "", text);
}

}  // namespace quarn::shell

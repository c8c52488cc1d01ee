#include "shell/gtk/web_bridge.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/app_config.h"
#include "shell/gtk/c_callback.h"
#include "shell/url_rules.h"

namespace quarn::shell {

extern const char kBridgeScript[];
extern const char kLinkClickScript[];

namespace {

constexpr const char* kChannel = "quarn";

constexpr std::string_view kCallKeyMark = "@CALL_KEY@";

WebKitUserScript* app_page_script(const char* source) {
  const std::string app_pages = std::string(kAppOrigin) + "/*";
  const char* const allow_list[] = {app_pages.c_str(), nullptr};
  return webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
}

}  // namespace

void WebBridge::attach(WebKitWebView* view, WebKitUserContentManager* content) {
  view_ = view;
  std::string bridge_script = kBridgeScript;
  bridge_script.replace(bridge_script.find(kCallKeyMark), kCallKeyMark.size(), router_.call_key());
  for (const char* source : {bridge_script.c_str(), kLinkClickScript}) {
    WebKitUserScript* script = app_page_script(source);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannel, nullptr);
  g_signal_connect(content, "script-message-with-reply-received::quarn", G_CALLBACK(on_message), this);
}

gboolean WebBridge::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                               gpointer self) {
  shielded([&] { static_cast<WebBridge*>(self)->handle_message(message, reply); });
  return TRUE;
}

void WebBridge::handle_message(JSCValue* message, WebKitScriptMessageReply* reply) {
  std::shared_ptr<WebKitScriptMessageReply> held(webkit_script_message_reply_ref(reply),
                                                 webkit_script_message_reply_unref);
  std::shared_ptr<JSCContext> context(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))), g_object_unref);
  ReplySink sink = [held, context](const CommandResult& result) {
    JSCValue* value = jsc_value_new_string(context.get(), reply_text(result).c_str());
    webkit_script_message_reply_return_value(held.get(), value);
    g_object_unref(value);
  };

  // The channel is reachable from whatever the view shows; only the program's own page may use it.
  const char* uri = webkit_web_view_get_uri(view_);
  if (!uri || !is_app_uri(uri)) {
    sink(CommandResult::failure(kNotOwnPage));
    return;
  }
  std::optional<std::string> text;
  if (jsc_value_is_string(message)) {
    char* raw = jsc_value_to_string(message);
    text = raw;
    g_free(raw);
  }
  router_.run_message(text, std::move(sink));
}

}  // namespace quarn::shell

/*
 * Connects the page's script channel to the program's commands. attach() injects the scripts and
 * connects the signal; a message then goes through handle_message, which checks the sender and the
 * call's form, to run, which picks the opener, a registered operation or the backend. The answer
 * travels in a ReplySink that turns a CommandResult into JSON text for the page. Backend answers
 * return to the main thread before the sink is used.
 */
#include "shell/command_bridge.h"

#include <memory>
#include <utility>
#include <vector>

#include "service/relay_common.h"
#include "shell/app_config.h"
#include "shell/c_callback.h"
#include "shell/main_thread.h"
#include "shell/url_opener.h"
#include "shell/url_rules.h"

namespace quarn::shell {

extern const char kBridgeScript[];
extern const char kLinkClickScript[];

namespace {

constexpr const char* kChannel = "quarn";

WebKitUserScript* app_page_script(const char* source) {
  static const char* const kAppPages[] = {"zolt-quarn://app/*", nullptr};
  return webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kAppPages, nullptr);
}

}  // namespace

std::string reply_text(const CommandResult& result) {
  Json reply = result.ok ? Json{{"ok", true}, {"value", result.value}} : Json{{"ok", false}, {"error", result.error}};
  // With `replace`, invalid UTF-8 in a result becomes U+FFFD; the default handler would throw
  // instead of giving a reply text.
  return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

CommandBridge::CommandBridge(Backend& backend, UrlOpener& opener) : backend_(backend), opener_(opener) {}

void CommandBridge::attach(WebKitWebView* view, WebKitUserContentManager* content) {
  view_ = view;
  for (const char* source : {kBridgeScript, kLinkClickScript}) {
    WebKitUserScript* script = app_page_script(source);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannel, nullptr);
  // `this` is passed as a bare pointer, so the bridge must outlive this connection.
  g_signal_connect(content, "script-message-with-reply-received::quarn", G_CALLBACK(on_message), this);
}

gboolean CommandBridge::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                   gpointer self) {
  shielded([&] { static_cast<CommandBridge*>(self)->handle_message(message, reply); });
  // TRUE tells WebKit that the reply is taken care of here, even when it is sent later.
  return TRUE;
}

void CommandBridge::handle_message(JSCValue* message, WebKitScriptMessageReply* reply) {
  // An answer may come after this handler has returned, so the sink holds its own references to
  // the reply and the context.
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
    sink(CommandResult::failure("Only ZOLT Quarn's own page may call its commands."));
    return;
  }
  std::optional<Json> call;
  if (jsc_value_is_string(message)) {
    char* text = jsc_value_to_string(message);
    call = parse_json_strict(text);
    g_free(text);
  }
  if (!call || !call->is_object() || !call->contains("command") || !(*call)["command"].is_string() ||
      !call->contains("args")) {
    sink(CommandResult::failure("The call could not be read: it must name a command and carry its arguments."));
    return;
  }
  const std::string command = (*call)["command"].get<std::string>();
  run(command, std::move((*call)["args"]), std::move(sink));
}

void CommandBridge::run(std::string_view command, Json args, ReplySink sink) {
  // The two opener commands are tested first, then operations, then the backend: an operation
  // registered as "open_url" would never run.
  if (command == "open_url") {
    opener_.open(args, std::move(sink));
    return;
  }
  if (command == "reveal_item") {
    opener_.reveal(args, std::move(sink));
    return;
  }
  if (const auto operation = operations_.find(command); operation != operations_.end()) {
    operation->second(args, std::move(sink));
    return;
  }
  if (const auto watcher = watchers_.find(command); watcher != watchers_.end()) {
    // The watcher is held by reference, so its entry must still exist when the answer comes; it
    // sees the result before the page does.
    sink = [&watch = watcher->second, reply = std::move(sink)](const CommandResult& result) {
      watch(result);
      reply(result);
    };
  }
  // Task commands answer on a worker thread. The sink is handed over by raw pointer so that only
  // the main thread ever releases what it holds, however often the backend copies the callback.
  auto* pending = new ReplySink(std::move(sink));
  // The callback must be called exactly once: the first call frees the sink, and without a call it
  // is never freed.
  backend_.dispatch(command, std::move(args), [pending](CommandResult result) {
    on_main_thread([pending, result = std::move(result)] {
      std::unique_ptr<ReplySink> owned(pending);
      (*owned)(result);
    });
  });
}

void CommandBridge::add_operation(std::string name, ShellOperation operation) {
  operations_.insert_or_assign(std::move(name), std::move(operation));
}

// Watchers see only commands that go to the backend; a name also registered as an operation is
// answered before they are looked up.
void CommandBridge::watch(std::string command, ResultWatcher watcher) {
  watchers_.insert_or_assign(std::move(command), std::move(watcher));
}

void CommandBridge::run_chunk(std::string id, std::string bytes, ReplySink sink) {
  // Binary JSON holds the bytes as they are; a JSON string would have to be valid UTF-8 to be
  // written out unchanged.
  Json args = {{"id", std::move(id)}, {"chunk", Json::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))}};
  run("studio_upload_chunk", std::move(args), std::move(sink));
}

}  // namespace quarn::shell

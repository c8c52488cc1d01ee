#pragma once
// Carries the page's command calls to the backend and the URL opener, and their answers back.
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "service/backend.h"
#include "service/command_result.h"
#include "service/json.h"

namespace quarn::shell {

class UrlOpener;

// Receives a call's answer on the main thread.
using ReplySink = std::function<void(const CommandResult&)>;

// A shell operation the page may call by name, answered on the main thread.
using ShellOperation = std::function<void(const Json& args, ReplySink sink)>;
// Sees a command's answer on the main thread before the page does.
using ResultWatcher = std::function<void(const CommandResult&)>;

// The JSON text the injected wrapper turns into a resolved value or a plain-string rejection.
std::string reply_text(const CommandResult& result);

class CommandBridge {
 public:
  CommandBridge(Backend& backend, UrlOpener& opener);

  // Injects the bridge and link-click scripts into `view`'s own pages and listens for its calls.
  void attach(WebKitWebView* view, WebKitUserContentManager* content);

  // Runs one call; `sink` receives the answer on the main thread (task commands finish on workers).
  void run(std::string_view command, Json args, ReplySink sink);

  // Makes `operation` callable as `name`, beside the backend commands.
  void add_operation(std::string name, ShellOperation operation);
  // Shows every answer of `command` to `watcher` (for example the paths `save_download` wrote).
  void watch(std::string command, ResultWatcher watcher);

  // The cheap path of `studio_upload_chunk`: the chunk arrives as raw bytes.
  void run_chunk(std::string id, std::string bytes, ReplySink sink);

 private:
  static gboolean on_message(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply,
                             gpointer self);
  void handle_message(JSCValue* message, WebKitScriptMessageReply* reply);

  Backend& backend_;
  UrlOpener& opener_;
  WebKitWebView* view_ = nullptr;
  std::map<std::string, ShellOperation, std::less<>> operations_;
  std::map<std::string, ResultWatcher, std::less<>> watchers_;
};

}  // namespace quarn::shell

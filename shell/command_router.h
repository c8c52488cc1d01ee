#pragma once
// Routes the page's command calls to the backend and to the shell's own operations, and turns their
// answers into the reply text the injected wrapper reads. Nothing here knows the web view.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "commands/arg_reader.h"
#include "commands/backend.h"
#include "commands/reply_text.h"
#include "service/command_result.h"
#include "service/json.h"

namespace quarn::shell {

// The answer to a call from anything but the program's own page.
inline constexpr const char* kNotOwnPage = "Only ZOLT Quarn's own page may call its commands.";

// The largest message the channel takes. The largest call the page makes is a table saved as text,
// which the backend takes up to 16 MiB of; written as JSON its quotes and line breaks double, so
// such a text fits with room to spare. A reaction's pieces travel as raw bytes beside the channel.
inline constexpr std::size_t kMaxMessageBytes = std::size_t{64} << 20;
inline constexpr const char* kMessageTooLarge = "That call is too large for ZOLT Quarn to read.";

// Receives a call's answer on the main thread.
using ReplySink = std::function<void(const CommandResult&)>;

// A shell operation the page may call by name, answered on the main thread.
using ShellOperation = std::function<void(const Json& args, ReplySink sink)>;
// A shell operation whose arguments are read as `Call` (commands/command_calls.h) before `work` sees
// them: arguments that do not fit are answered in the reader's words, as the backend's commands are.
template <class Call, class Work>
ShellOperation shell_operation(Work work) {
  return [work = std::move(work)](const Json& args, ReplySink sink) {
    ArgReader in(Call::kName, args);
    auto call = Call::read(in);
    if (!call) {
      sink(CommandResult::failure(in.problem()));
      return;
    }
    work(*call, std::move(sink));
  };
}

// Sees a command's answer on the main thread before the page does.
using ResultWatcher = std::function<void(const CommandResult&)>;

class CommandRouter {
 public:
  explicit CommandRouter(Backend& backend);

  // The secret the bridge script puts into every message, new in each run. The page's own top
  // frame holds it; a message without it comes from elsewhere (another frame) and is refused.
  const std::string& call_key() const { return call_key_; }

  // Runs one message as the bridge script sends it, {"key":"<call key>","call":{"command": name,
  // "args": …}} in JSON text, the key first and written just so; nullopt when the message was not
  // text at all. A message without the key at its start is refused before anything else of it is
  // read, and one longer than kMaxMessageBytes before it is parsed. `sink` receives the answer on
  // the main thread.
  void run_message(std::optional<std::string_view> message, ReplySink sink);

  // Runs one call; `sink` receives the answer on the main thread (task commands finish on workers).
  void run(std::string_view command, const Json& args, ReplySink sink);

  // Makes `operation` callable as `name`, beside the backend commands.
  void add_operation(std::string name, ShellOperation operation);
  // Shows every answer of `command` to `watcher` (for example the paths `save_download` wrote).
  void watch(std::string command, ResultWatcher watcher);

  // The cheap path of `studio_upload_chunk`: the chunk arrives as raw bytes.
  void run_chunk(std::string id, std::string bytes, ReplySink sink);

 private:
  Backend& backend_;
  const std::string call_key_;
  const std::string message_start_;  // how every message from the page's own top frame begins
  std::map<std::string, ShellOperation, std::less<>> operations_;
  std::map<std::string, ResultWatcher, std::less<>> watchers_;
};

}  // namespace quarn::shell

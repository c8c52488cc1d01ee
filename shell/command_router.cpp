#include "shell/command_router.h"

#include <cstdio>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "service/relay_common.h"
#include "shell/event_loop.h"

namespace quarn::shell {

namespace {

// 128 bits from the system's entropy source (std::random_device reads the kernel's generator).
std::string new_call_key() {
  std::random_device entropy;
  std::string key;
  for (int word = 0; word < 4; ++word) {
    // Eight hex digits and the terminating null; four rounds give a key of 32 characters.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(entropy()));
    key += hex;
  }
  return key;
}

}  // namespace

CommandRouter::CommandRouter(Backend& backend)
    : backend_(backend), call_key_(new_call_key()), message_start_(R"({"key":")" + call_key_ + R"(",)") {}

void CommandRouter::run_message(std::optional<std::string_view> message, ReplySink sink) {
  // Anything on the page may post to the channel: a message that does not start with the key costs
  // no more than this comparison, however long it is.
  if (!message || !message->starts_with(message_start_)) {
    sink(CommandResult::failure(kNotOwnPage));
    return;
  }
  if (message->size() > kMaxMessageBytes) {
    sink(CommandResult::failure(kMessageTooLarge));
    return;
  }
  std::optional<Json> envelope = parse_json_strict(*message);
  if (!envelope || !envelope->is_object() || !envelope->contains("key") || (*envelope)["key"] != call_key_) {
    sink(CommandResult::failure(kNotOwnPage));
    return;
  }
  std::optional<Json> call;
  if (envelope->contains("call")) call = std::move((*envelope)["call"]);
  if (!call || !call->is_object() || !call->contains("command") || !(*call)["command"].is_string() ||
      !call->contains("args")) {
    sink(CommandResult::failure("The call could not be read: it must name a command and carry its arguments."));
    return;
  }
  const std::string command = (*call)["command"].get<std::string>();
  run(command, (*call)["args"], std::move(sink));
}

void CommandRouter::run(std::string_view command, const Json& args, ReplySink sink) {
  if (const auto operation = operations_.find(command); operation != operations_.end()) {
    operation->second(args, std::move(sink));
    return;
  }
  if (const auto watcher = watchers_.find(command); watcher != watchers_.end()) {
    sink = [&watch = watcher->second, reply = std::move(sink)](const CommandResult& result) {
      watch(result);
      reply(result);
    };
  }
  // Task commands answer on a worker thread. The sink is handed over by raw pointer so that only
  // the main thread ever releases what it holds, however often the backend copies the callback.
  auto* pending = new ReplySink(std::move(sink));
  backend_.dispatch(command, args, [pending](CommandResult result) {
    on_main_thread([pending, result = std::move(result)] {
      std::unique_ptr<ReplySink> owned(pending);
      (*owned)(result);
    });
  });
}

void CommandRouter::add_operation(std::string name, ShellOperation operation) {
  operations_.insert_or_assign(std::move(name), std::move(operation));
}

void CommandRouter::watch(std::string command, ResultWatcher watcher) {
  watchers_.insert_or_assign(std::move(command), std::move(watcher));
}

void CommandRouter::run_chunk(std::string id, std::string bytes, ReplySink sink) {
  Json args = {{"id", std::move(id)}, {"chunk", Json::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))}};
  run("studio_upload_chunk", args, std::move(sink));
}

}  // namespace quarn::shell

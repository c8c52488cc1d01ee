#pragma once
// Every backend command in one table, made from the command list (commands/command_list.toml): its
// name, how its arguments are read into the work it does, and whether that work runs on the
// caller's thread or as a task on the worker pool.
#include <functional>
#include <string_view>
#include <utility>

#include "commands/arg_reader.h"
#include "service/command_result.h"

namespace quarn {

struct ApiState;

// A command's work with its arguments already read.
using CommandWork = std::function<CommandResult(ApiState&)>;

enum class RunsOn {
  caller,  // inline: done before dispatch returns
  worker,  // a task on the worker pool
};

struct CommandEntry {
  std::string_view name;
  RunsOn runs_on;
  // The work bound to the arguments; empty when they do not fit (`args` then says why).
  CommandWork (*read)(ArgReader& args);
};

// Reads the arguments as `Call` (commands/command_calls.h) and binds them to `run`: every entry's
// reader is this one, so commands differ only in what the list declares and in their work.
template <class Call, CommandResult (*run)(ApiState&, const Call&)>
CommandWork read_call(ArgReader& args) {
  auto call = Call::read(args);
  if (!call) return {};
  return [call = std::move(*call)](ApiState& state) { return run(state, call); };
}

// The entry of the command named `name`; nullptr when there is none.
const CommandEntry* find_command(std::string_view name);

}  // namespace quarn

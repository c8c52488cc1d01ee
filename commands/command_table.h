#pragma once
// Every backend command in one table: its name, how its arguments are read into the work it does,
// and whether that work runs on the caller's thread or as a task on the worker pool.
#include <functional>
#include <string_view>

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

// The entry of the command named `name`; nullptr when there is none.
const CommandEntry* find_command(std::string_view name);

}  // namespace quarn

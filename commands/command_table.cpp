/*
 * Looks a command up by scanning the table for its exact, case-sensitive name.
 */
#include "commands/command_table.h"

#include <algorithm>

#include "commands/command_entries.h"

namespace quarn {

const CommandEntry* find_command(std::string_view name) {
  const auto entry =
      std::find_if(kCommands.begin(), kCommands.end(), [&](const CommandEntry& e) { return e.name == name; });
  // Points into the table itself, so callers never free it.
  return entry == kCommands.end() ? nullptr : &*entry;
}

}  // namespace quarn

/*
 * Builds the reply envelope; invalid UTF-8 is replaced, because a strict dump would throw.
 */
#include "commands/reply_text.h"

namespace quarn {

std::string reply_text(const CommandResult& result) {
  Json reply = result.ok ? Json{{"ok", true}, {"value", result.value}} : Json{{"ok", false}, {"error", result.error}};
  return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace quarn

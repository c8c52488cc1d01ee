#pragma once
#include <string>

#include "service/command_result.h"

namespace quarn {

// A command's answer as one line of JSON text: {"ok":true,"value":…} or {"ok":false,"error":…}.
// The window's bridge hands it to the page's wrapper, which resolves or rejects the call with it;
// quarn-call prints it, so a script reads the same envelope the page does.
std::string reply_text(const CommandResult& result);

}  // namespace quarn

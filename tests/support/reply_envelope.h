#pragma once
// The backend's reply to a command as the tests expect it. It is written out here rather than taken
// from the commands' own code, so a change to what the page receives shows in the tests.
#include <string>

#include "service/json.h"

namespace quarn::test {

// The reply of a command that failed with `sentence`, the text the page shows.
inline Json failure(const std::string& sentence) { return Json{{"ok", false}, {"error", sentence}}; }

}  // namespace quarn::test

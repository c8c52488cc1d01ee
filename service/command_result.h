#pragma once
#include <string>
#include <utility>

#include "service/json.h"

namespace quarn {

// What every backend command answers: its success value, or exactly one user-facing sentence.
// The analyser's exception warning is wrong here: a default Json is null and allocates nothing.
struct CommandResult {  // NOLINT(bugprone-exception-escape)
  bool ok = false;
  Json value;         // the success value when ok
  std::string error;  // the sentence when !ok

  static CommandResult success(Json v) { return {true, std::move(v), {}}; }
  static CommandResult failure(std::string sentence) { return {false, nullptr, std::move(sentence)}; }
};

}  // namespace quarn

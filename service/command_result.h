#pragma once
#include <string>
#include <utility>

#include "service/json.h"

namespace quarn {

// What every backend command answers: its success value, or exactly one user-facing sentence.
struct CommandResult {
  bool ok = false;
  Json value;         // the success value when ok
  std::string error;  // the sentence when !ok

  static CommandResult success(Json v) { return {true, std::move(v), {}}; }
  static CommandResult failure(std::string sentence) { return {false, nullptr, std::move(sentence)}; }
};

}  // namespace quarn

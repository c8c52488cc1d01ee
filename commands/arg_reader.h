#pragma once
// Reads a command's argument object, for the backend commands and the shell's own operations alike,
// so that every call describes arguments that do not fit in the same words. The first problem
// found becomes that description; later reads then return nothing.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/json.h"

namespace quarn {

class ArgReader {
 public:
  ArgReader(std::string_view command, const Json& args);

  std::optional<std::string> text(const char* key);           // required text
  std::optional<std::string> text_optional(const char* key);  // nullopt when absent or null
  // Text that `valid` accepts; other text is described as "must be `what`".
  std::optional<std::string> text_as(const char* key, bool (*valid)(std::string_view), std::string_view what);
  std::optional<std::string> text_as_optional(const char* key, bool (*valid)(std::string_view), std::string_view what);
  std::optional<Json> any_optional(const char* key);  // nullopt when absent or null
  std::optional<std::map<std::string, std::string>> text_map_optional(const char* key);
  std::optional<std::uint64_t> whole_number_optional(const char* key);
  std::optional<std::vector<std::uint8_t>> bytes(const char* key);  // required; array or binary

  bool ok() const { return problem_.empty(); }
  const std::string& problem() const { return problem_; }

 private:
  const Json* find(const char* key) const;  // nullptr when absent or null
  void fail(std::string sentence);

  std::string command_;
  const Json& args_;
  std::string problem_;
};

// A JSON number that is a whole number of zero or more (saturated at the largest 64-bit value).
std::optional<std::uint64_t> whole_number(const Json& value);

}  // namespace quarn

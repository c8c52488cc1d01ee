/*
 * Turns a command's JSON arguments into typed C++ values, keeping one sentence about the first
 * thing that does not fit. Each read first checks ok(), looks its key up through find(), which
 * treats a null value like an absent one, and reports a mismatch through fail(). A caller can
 * therefore make its reads in a row and test ok() once at the end, before it uses a required
 * value.
 */
#include "commands/arg_reader.h"

#include <cmath>
#include <limits>

namespace quarn {

// Takes the value, not the notation: 3 and 3.0 both give 3, while -1, 3.5 and the text "3" give
// nullopt.
std::optional<std::uint64_t> whole_number(const Json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if (n < 0) return std::nullopt;
    return static_cast<std::uint64_t>(n);
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (!std::isfinite(d) || d < 0 || std::floor(d) != d) return std::nullopt;
    // This bound is 2^64, the first double that no longer fits; casting it or anything larger
    // would be undefined, so 1e20 becomes the largest value instead.
    if (d >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(d);
  }
  return std::nullopt;
}

// Null counts as having no arguments, so a command without required ones accepts it. The reader
// keeps only a reference to `args`, which must outlive it.
ArgReader::ArgReader(std::string_view command, const Json& args) : command_(command), args_(args) {
  if (!args_.is_object() && !args_.is_null()) {
    fail("The command " + command_ + " takes its arguments as an object.");
  }
}

const Json* ArgReader::find(const char* key) const {
  if (!args_.is_object()) return nullptr;
  const auto it = args_.find(key);
  if (it == args_.end() || it->is_null()) return nullptr;
  return &*it;
}

// Keeps the first sentence and drops later ones.
void ArgReader::fail(std::string sentence) {
  if (problem_.empty()) problem_ = std::move(sentence);
}

std::optional<std::string> ArgReader::text(const char* key) {
  if (!ok()) return std::nullopt;
  const Json* value = find(key);
  if (value == nullptr) {
    fail("The command " + command_ + " needs the argument " + key + ".");
    return std::nullopt;
  }
  if (!value->is_string()) {
    fail("The argument " + std::string(key) + " of " + command_ + " must be text.");
    return std::nullopt;
  }
  return value->get<std::string>();
}

// The absence test comes first because text() reports a missing key as a problem; a value that is
// present but not text still fails there.
std::optional<std::string> ArgReader::text_optional(const char* key) {
  if (!ok() || find(key) == nullptr) return std::nullopt;
  return text(key);
}

std::optional<std::string> ArgReader::text_as(const char* key, bool (*valid)(std::string_view), std::string_view what) {
  auto value = text(key);
  if (value && !valid(*value)) {
    fail("The argument " + std::string(key) + " of " + command_ + " must be " + std::string(what) + ".");
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> ArgReader::text_as_optional(const char* key, bool (*valid)(std::string_view),
                                                       std::string_view what) {
  if (!ok() || find(key) == nullptr) return std::nullopt;
  return text_as(key, valid, what);
}

// Hands over a copy of whatever JSON is there, so nothing about its type is checked.
std::optional<Json> ArgReader::any_optional(const char* key) {
  if (!ok()) return std::nullopt;
  const Json* value = find(key);
  if (value == nullptr) return std::nullopt;
  return *value;
}

// One value that is not text refuses the whole map; an empty object gives an empty map, not
// nullopt.
std::optional<std::map<std::string, std::string>> ArgReader::text_map_optional(const char* key) {
  if (!ok()) return std::nullopt;
  const Json* value = find(key);
  if (value == nullptr) return std::nullopt;
  const std::string problem =
      "The argument " + std::string(key) + " of " + command_ + " must be an object whose values are all text.";
  if (!value->is_object()) {
    fail(problem);
    return std::nullopt;
  }
  std::map<std::string, std::string> map;
  for (const auto& [name, text] : value->items()) {
    if (!text.is_string()) {
      fail(problem);
      return std::nullopt;
    }
    map[name] = text.get<std::string>();
  }
  return map;
}

// An absent key and a bad number both come back as nullopt; only ok() tells them apart.
std::optional<std::uint64_t> ArgReader::whole_number_optional(const char* key) {
  if (!ok()) return std::nullopt;
  const Json* value = find(key);
  if (value == nullptr) return std::nullopt;
  const auto number = whole_number(*value);
  if (!number) {
    fail("The argument " + std::string(key) + " of " + command_ + " must be a whole number, zero or more.");
  }
  return number;
}

std::optional<std::vector<std::uint8_t>> ArgReader::bytes(const char* key) {
  if (!ok()) return std::nullopt;
  const Json* value = find(key);
  if (value == nullptr) {
    fail("The command " + command_ + " needs the argument " + key + ".");
    return std::nullopt;
  }
  // Binary values are copied out whole, without the element-by-element check that arrays need.
  if (value->is_binary()) return value->get_binary();
  const std::string problem =
      "The argument " + std::string(key) + " of " + command_ + " must be an array of whole numbers from 0 to 255.";
  if (!value->is_array()) {
    fail(problem);
    return std::nullopt;
  }
  std::vector<std::uint8_t> out;
  out.reserve(value->size());
  for (const auto& element : *value) {
    const auto byte = whole_number(element);
    // 255 passes and 256 fails; a huge number such as 1e30 arrives saturated, so it fails here
    // too.
    if (!byte || *byte > 255) {
      fail(problem);
      return std::nullopt;
    }
    out.push_back(static_cast<std::uint8_t>(*byte));
  }
  return out;
}

}  // namespace quarn

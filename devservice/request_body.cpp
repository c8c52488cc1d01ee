/*
 * Parses a request body and hands out its members converted to C++ types. The typed readers all go
 * through member(), which looks the name up, applies a type test and records the first mismatch. A
 * missing member and a mistyped one both come back empty, so only ok() and problem() tell them
 * apart.
 */
#include "request_body.h"

#include <algorithm>
#include <limits>

namespace devservice {
namespace {

bool is_text(const Json& value) { return value.is_string(); }
bool is_text_or_null(const Json& value) { return value.is_string() || value.is_null(); }
// An empty list passes, since all_of holds for no elements.
bool is_text_list(const Json& value) { return value.is_array() && std::all_of(value.begin(), value.end(), is_text); }
// Unsigned members above the signed range would wrap when read as int64_t.
bool is_whole(const Json& value) {
  // is_number_integer() is also true for unsigned values, so 9223372036854775808, one past the
  // int64_t maximum, needs the second test to be refused. 3.0 parses as a float and is refused
  // too.
  return value.is_number_integer() &&
         (!value.is_number_unsigned() ||
          value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()));
}
bool is_number(const Json& value) { return value.is_number(); }
bool is_flag(const Json& value) { return value.is_boolean(); }
bool is_object(const Json& value) { return value.is_object(); }

}  // namespace

std::optional<Json> json_object_body(const httplib::Request& req) {
  // With exceptions turned off, a syntax error gives a discarded value, which the next line tests.
  Json body = Json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return std::nullopt;
  return body;
}

// The returned pointer refers into the object being read, so it is valid only while that object
// lives unchanged.
const Json* BodyReader::member(const char* name, bool (*fits)(const Json&), const char* wanted) {
  const auto it = object_.find(name);
  if (it == object_.end()) return nullptr;
  if (fits(*it)) return &*it;
  // Later mismatches keep the first sentence. With prefix "filters." and name "min", whole() would
  // leave "filters.min must be a whole number."
  if (problem_.empty()) problem_ = prefix_ + name + " must be " + wanted + ".";
  return nullptr;
}

std::optional<std::string> BodyReader::text(const char* name) {
  const Json* value = member(name, is_text, "text");
  return value ? std::optional(value->get<std::string>()) : std::nullopt;
}

std::optional<std::string> BodyReader::text_or_null(const char* name) {
  const Json* value = member(name, is_text_or_null, "text or null");
  // Null passes the type test but yields nullopt, the same result as a missing member and with no
  // problem recorded.
  return value && value->is_string() ? std::optional(value->get<std::string>()) : std::nullopt;
}

std::optional<std::vector<std::string>> BodyReader::text_list(const char* name) {
  const Json* value = member(name, is_text_list, "a list of text");
  return value ? std::optional(value->get<std::vector<std::string>>()) : std::nullopt;
}

std::optional<int64_t> BodyReader::whole(const char* name) {
  const Json* value = member(name, is_whole, "a whole number");
  return value ? std::optional(value->get<int64_t>()) : std::nullopt;
}

std::optional<double> BodyReader::number(const char* name) {
  const Json* value = member(name, is_number, "a number");
  return value ? std::optional(value->get<double>()) : std::nullopt;
}

std::optional<bool> BodyReader::flag(const char* name) {
  const Json* value = member(name, is_flag, "true or false");
  return value ? std::optional(value->get<bool>()) : std::nullopt;
}

const Json* BodyReader::object(const char* name) { return member(name, is_object, "an object"); }

}  // namespace devservice

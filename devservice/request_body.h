#pragma once
// Reading what a client sent: the JSON object body and its members, each by the type it must have.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "http_reply.h"

namespace devservice {

// The request body as a JSON object; absent when the body is not a JSON object.
std::optional<Json> json_object_body(const httplib::Request& req);

// Reads the members of one JSON object by type. A member that is there with another type reads as
// absent, and the reader keeps the first such member's sentence: a route reads all it needs, then
// answers 400 with `problem()` before acting on any of it. A typed `get` would throw instead, and the
// request would end as a 500.
class BodyReader {
 public:
  // `prefix` names an object inside the body ("filters.") in the sentences.
  explicit BodyReader(const Json& object, std::string prefix = {}) : object_(object), prefix_(std::move(prefix)) {}

  std::optional<std::string> text(const char* name);
  // Text where null also means "none".
  std::optional<std::string> text_or_null(const char* name);
  std::optional<std::vector<std::string>> text_list(const char* name);
  std::optional<int64_t> whole(const char* name);
  std::optional<double> number(const char* name);
  std::optional<bool> flag(const char* name);
  const Json* object(const char* name);
  // Member `name` when `fits` accepts it; otherwise "<name> must be <wanted>." becomes the problem.
  const Json* member(const char* name, bool (*fits)(const Json&), const char* wanted);

  bool ok() const { return problem_.empty(); }
  const std::string& problem() const { return problem_; }

 private:
  const Json& object_;
  std::string prefix_;
  std::string problem_;
};

}  // namespace devservice

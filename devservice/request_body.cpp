#include "request_body.h"

namespace devservice {

std::optional<Json> json_object_body(const httplib::Request& req) {
  Json body = Json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return std::nullopt;
  return body;
}

std::string text_field(const Json& body, const char* name, const std::string& absent) {
  const auto it = body.find(name);
  if (it == body.end()) return absent;
  return it->is_string() ? it->get<std::string>() : std::string{};
}

bool has_text(const Json& body, const char* name) {
  const auto it = body.find(name);
  return it != body.end() && it->is_string();
}

}  // namespace devservice

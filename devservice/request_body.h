#pragma once
// Reading what a client sent: the JSON object body and its text members.
#include <optional>
#include <string>

#include "http_reply.h"

namespace devservice {

// The request body as a JSON object; absent when the body is not a JSON object.
std::optional<Json> json_object_body(const httplib::Request& req);

// The text of member `name`: `absent` when there is no such member, empty text when it is not text.
std::string text_field(const Json& body, const char* name, const std::string& absent = {});
// True when member `name` is there and is text.
bool has_text(const Json& body, const char* name);

}  // namespace devservice

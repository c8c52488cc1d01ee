#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace quarn {

// The method in upper case (full Unicode case mapping, so "poſt" is "POST") when it is one of
// GET, POST, PUT and DELETE; nullopt otherwise. Blanks are not trimmed.
std::optional<std::string> allowed_method(std::string_view method);

}  // namespace quarn

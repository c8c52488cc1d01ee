#pragma once
// Which addresses belong to the program and which may leave it for the system's handlers.
#include <optional>
#include <string>
#include <string_view>

namespace quarn::shell {

// True for an address on the program's own origin ("zolt-quarn://app/…").
bool is_app_uri(std::string_view uri);

// The URL opener only hands on http, https, mailto and tel. Returns the URL as parsed and
// normalised when allowed, nullopt when it is not a URL or its scheme is another.
std::optional<std::string> openable_url(std::string_view url);

}  // namespace quarn::shell

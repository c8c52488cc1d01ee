#pragma once
// Which addresses belong to the program and which may leave it for the system's handlers.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quarn::shell {

// True for an address on the program's own origin ("zolt-quarn://app/…").
bool is_app_uri(std::string_view uri);

// What a request to the program's own origin asks for, from its whole address. Both shells read a
// request this way, so that the same address asks for the same thing on every system.
//
// An escape is "%" and two hexadecimal digits; text holding any other "%", or an escaped NUL, does
// not decode. The query is split at "&" into "name=value" pairs (a pair without "=" has an empty
// value; "+" stays "+"). A name given more than once is left out, as is a pair whose value does
// not decode: which of two values was meant cannot be told, so neither is read.
struct AppRequestTarget {
  std::string path;                                       // percent-decoded; empty when it does not decode
  std::map<std::string, std::string, std::less<>> query;  // each name and value percent-decoded
};

// nullopt for an address off the program's own origin.
std::optional<AppRequestTarget> app_request_target(std::string_view uri);

// The URL opener only hands on http, https, mailto and tel. Returns the URL to open (its scheme
// lower-cased) when allowed, nullopt when it is not a URL or its scheme is another.
std::optional<std::string> openable_url(std::string_view url);

}  // namespace quarn::shell

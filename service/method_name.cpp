#include "service/method_name.h"

#include <array>
#include <utility>

namespace quarn {
namespace {

// The only non-ASCII characters whose full upper-case mapping is all ASCII.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kAsciiUppercase{{
    {"\u00DF", "SS"},
    {"\u0131", "I"},
    {"\u017F", "S"},
    {"\uFB00", "FF"},
    {"\uFB01", "FI"},
    {"\uFB02", "FL"},
    {"\uFB03", "FFI"},
    {"\uFB04", "FFL"},
    {"\uFB05", "ST"},
    {"\uFB06", "ST"},
}};

}  // namespace

std::optional<std::string> allowed_method(std::string_view method) {
  std::string upper;
  for (std::size_t i = 0; i < method.size();) {
    const char c = method[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      upper.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
      ++i;
      continue;
    }
    bool mapped = false;
    for (const auto& [lower, replacement] : kAsciiUppercase) {
      if (method.substr(i).starts_with(lower)) {
        upper.append(replacement);
        i += lower.size();
        mapped = true;
        break;
      }
    }
    // Any other character stays outside ASCII when upper-cased, so no allowed name can result.
    if (!mapped) return std::nullopt;
  }
  for (std::string_view allowed : {"GET", "POST", "PUT", "DELETE"}) {
    if (upper == allowed) return upper;
  }
  return std::nullopt;
}

}  // namespace quarn

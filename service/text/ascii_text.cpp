/*
 * Compares, trims and checks text byte by byte with fixed ASCII ranges, so the locale has no say
 * and bytes above 0x7F are left unchanged. The trimming functions return views into the caller's
 * text, which must outlive them.
 */
#include "service/text/ascii_text.h"

#include <algorithm>

namespace quarn {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
  return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::string_view trim_start(std::string_view text, std::string_view chars) {
  // find_first_not_of gives npos when the text holds nothing but `chars`; the minimum turns that
  // into the whole length, so the result is empty.
  text.remove_prefix(std::min(text.find_first_not_of(chars), text.size()));
  return text;
}

std::string_view trim_end(std::string_view text, std::string_view chars) {
  const std::size_t last = text.find_last_not_of(chars);
  return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

std::string_view trim(std::string_view text, std::string_view chars) {
  return trim_end(trim_start(text, chars), chars);
}

bool is_http_token(std::string_view text) {
  constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
  return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           kSymbols.find(c) != std::string_view::npos;
  });
}

bool is_header_value_text(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, a byte such as 0xE9 would be negative and fail the 0x20 test without
    // this cast.
    const auto b = static_cast<unsigned char>(c);
    return b == '\t' || (b >= 0x20 && b != 0x7F);
  });
}

}  // namespace quarn

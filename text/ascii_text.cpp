/*
 * Compares, converts, trims and checks text byte by byte with explicit ASCII ranges, so bytes
 * above 0x7F pass through the simple case functions unchanged. The comparisons build on one
 * another and all rest on ascii_lower. Only ascii_upper_case_mapping looks at longer UTF-8
 * sequences, through the table below. The trimming functions return views into the caller's text,
 * which must outlive them.
 */
#include "text/ascii_text.h"

#include <algorithm>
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

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string ascii_lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
  return out;
}

std::string ascii_uppered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), ascii_upper);
  return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many bytes from `b` as `a` has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

bool ascii_iends_with(std::string_view text, std::string_view suffix) {
  // Without the size check the subtraction would wrap for a text shorter than the suffix.
  return text.size() >= suffix.size() && ascii_iequals(text.substr(text.size() - suffix.size()), suffix);
}

std::optional<std::string> ascii_upper_case_mapping(std::string_view text) {
  std::string upper;
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      upper.push_back(ascii_upper(text[i]));
      ++i;
      continue;
    }
    // Matches whole sequences, so one cut off by the end of the text finds no entry.
    const auto mapping = std::find_if(kAsciiUppercase.begin(), kAsciiUppercase.end(),
                                      [&](const auto& entry) { return text.substr(i).starts_with(entry.first); });
    // Any other character stays outside ASCII when upper-cased.
    if (mapping == kAsciiUppercase.end()) return std::nullopt;
    upper.append(mapping->second);
    i += mapping->first.size();
  }
  return upper;
}

std::string_view trim_start(std::string_view text, std::string_view chars) {
  // find_first_not_of gives npos when nothing is to be kept; the minimum turns that into removing
  // the whole text.
  text.remove_prefix(std::min(text.find_first_not_of(chars), text.size()));
  return text;
}

std::string_view trim_end(std::string_view text, std::string_view chars) {
  const std::size_t last = text.find_last_not_of(chars);
  // For "ab  " the last kept index is 1, so the length is 2.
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
    // char may be signed, and bytes above 0x7F would then be negative and fail the range check.
    const auto b = static_cast<unsigned char>(c);
    return b == '\t' || (b >= 0x20 && b != 0x7F);
  });
}

}  // namespace quarn

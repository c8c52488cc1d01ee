// Turning a response text into the JSON body the relay answers with.
#include "service/relay_common.h"

namespace quarn {
namespace {

constexpr std::size_t kMaxNesting = 127;

// The parser itself has no depth limit, so deep nesting is measured first. Brackets inside
// strings do not count.
bool nesting_within_limit(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxNesting) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;  // an unmatched bracket is the parser's to refuse
    }
  }
  return true;
}

// Reads one code point of UTF-8 text; nullopt (and no advance) when the bytes are not UTF-8.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  const int length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || i + length > text.size()) return std::nullopt;
  char32_t cp = length == 1 ? b0 : b0 & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  i += length;
  return cp;
}

// Unicode White_Space.
bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_blank(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto cp = next_code_point(text, i);
    if (!cp || !is_unicode_space(*cp)) return false;
  }
  return true;
}

}  // namespace

std::optional<Json> parse_json_strict(std::string_view text) {
  // The parser takes a NUL byte for the end of its input; JSON allows one nowhere.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  if (!nesting_within_limit(text)) return std::nullopt;
  // Strict: nothing but JSON white space may follow the value.
  Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

Json body_from_text(std::string_view text, bool blank_is_empty_object) {
  if (blank_is_empty_object && is_blank(text)) return Json::object();
  if (auto parsed = parse_json_strict(text)) return std::move(*parsed);
  Json raw = Json::object();
  raw["raw"] = std::string(text);
  return raw;
}

}  // namespace quarn

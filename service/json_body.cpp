// Turning a response text into the JSON body the relay answers with.
#include "service/relay_common.h"
#include "text/utf8_text.h"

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

#pragma once
// UTF-8 for text that reaches file names, form fields and JSON, and for decoding response bodies.
// There is one decoder: it takes only scalar values (no overlong forms, no surrogates, nothing past
// U+10FFFF) and, where text must go on, stands one U+FFFD for each maximal ill-formed subpart, as
// the Encoding Standard does.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quarn {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct Utf8Sequence {
  std::optional<char32_t> scalar;  // nullopt when the bytes are not UTF-8
  std::size_t length = 1;          // bytes read: the sequence, or the ill-formed subpart (never 0)
};

// Reads the sequence that starts at `pos` (which must be inside the text).
Utf8Sequence read_utf8(std::string_view text, std::size_t pos);

void append_utf8(std::string& out, char32_t scalar);

// The scalar value at `pos`, or U+FFFD for an ill-formed subpart; moves past what it read.
char32_t next_code_point(std::string_view text, std::size_t& pos);

// The text with every ill-formed subpart replaced by U+FFFD (JSON text must be valid UTF-8).
std::string valid_utf8(std::string_view bytes);

// The longest prefix holding at most `count` code points (an ill-formed subpart counts as one).
std::string_view first_code_points(std::string_view text, std::size_t count);

// Unicode White_Space property.
bool is_unicode_white_space(char32_t c);

// True for empty text and text made only of Unicode white space; never for text that is not UTF-8.
bool is_blank(std::string_view text);

}  // namespace quarn

#pragma once
// Small UTF-8 helpers for text that reaches file names, form fields and JSON.
#include <cstddef>
#include <string>
#include <string_view>

namespace quarn {

// Decodes the scalar value at `pos` and moves past it. A malformed sequence yields U+FFFD and
// moves one byte on, so every byte of the input is consumed exactly once.
char32_t next_code_point(std::string_view text, std::size_t& pos);

// The text with every malformed sequence replaced by U+FFFD (JSON text must be valid UTF-8).
std::string valid_utf8(std::string_view bytes);

// The longest prefix holding at most `count` scalar values.
std::string_view first_code_points(std::string_view text, std::size_t count);

// Unicode White_Space property.
bool is_unicode_white_space(char32_t c);

// True for empty text and text made only of Unicode white space.
bool is_blank(std::string_view text);

}  // namespace quarn

/*
 * Decodes and encodes UTF-8 one code point at a time. Everything that walks text goes through
 * read_utf8, whose length is at least 1, so each loop moves forward even over ill-formed bytes.
 * next_code_point adds the replacement character on top, and valid_utf8 re-encodes what it yields.
 */
#include "text/utf8_text.h"

namespace quarn {

Utf8Sequence read_utf8(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {lead, 1};
  // The second byte's range rules out overlong forms (after E0, F0), surrogates (after ED) and
  // values past U+10FFFF (after F4).
  std::size_t needed = 0;
  char32_t value = 0;
  // These bounds are narrowed for the second byte only; the loop widens them again after it.
  unsigned char lower = 0x80, upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2, value = lead & 0x0F;
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3, value = lead & 0x07;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
  } else {
    // A stray continuation byte, C0, C1 or anything from F5 up cannot start a sequence, so it is
    // skipped alone.
    return {std::nullopt, 1};
  }
  std::size_t end = pos + 1;
  for (; needed > 0; --needed, ++end) {
    if (end >= text.size()) return {std::nullopt, end - pos};
    const auto byte = static_cast<unsigned char>(text[end]);
    // A byte that does not continue the sequence is not part of it: it starts the next one.
    if (byte < lower || byte > upper) return {std::nullopt, end - pos};
    // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (byte & 0x3F);
    lower = 0x80, upper = 0xBF;
  }
  return {value, end - pos};
}

// Expects a scalar value and does not check for surrogates or values past U+10FFFF. U+00E9 takes
// the second branch and becomes C3 A9.
void append_utf8(std::string& out, char32_t scalar) {
  if (scalar < 0x80) {
    out += static_cast<char>(scalar);
  } else if (scalar < 0x800) {
    out += static_cast<char>(0xC0 | (scalar >> 6));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  } else if (scalar < 0x10000) {
    out += static_cast<char>(0xE0 | (scalar >> 12));
    out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (scalar >> 18));
    out += static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  }
}

char32_t next_code_point(std::string_view text, std::size_t& pos) {
  const Utf8Sequence sequence = read_utf8(text, pos);
  pos += sequence.length;
  return sequence.scalar.value_or(kReplacementCharacter);
}

std::string valid_utf8(std::string_view bytes) {
  std::string out;
  // Only a starting size: a single ill-formed byte grows to the three bytes of U+FFFD.
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) append_utf8(out, next_code_point(bytes, pos));
  return out;
}

std::string_view first_code_points(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  // Moves by whole sequences, so the cut never splits a character.
  for (std::size_t n = 0; n < count && pos < text.size(); ++n) next_code_point(text, pos);
  return text.substr(0, pos);
}

// Takes a decoded code point, not a byte: U+0085 and U+00A0 are two bytes each in UTF-8.
bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_blank(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Sequence sequence = read_utf8(text, pos);
    if (!sequence.scalar || !is_unicode_white_space(*sequence.scalar)) return false;
    pos += sequence.length;
  }
  return true;
}

}  // namespace quarn

/*
 * Finds the encoding that a Content-Type value or label names, and decodes bytes with it to UTF-8.
 * The usual path is charset_parameter, then encoding_for_label, then decode_text with the
 * canonical name. decode_text looks for a byte-order mark first, then tries the encodings handled
 * here, then the multi-byte decoders, and takes everything else as UTF-8, so it always returns
 * text. The label map is the only state kept between calls, and it is not changed once built.
 */
#include "service/encoding/text_decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "service/encoding/multi_byte_decoder.h"
#include "text/ascii_text.h"
#include "text/utf8_text.h"

namespace quarn {
namespace {

// Labels must be stored in lower case, because the lookup lowers its input before comparing.
struct LabelEntry {
  std::string_view label;
  std::string_view name;
};

struct SingleByteIndex {
  std::string_view name;
  std::array<char16_t, 128> code_points;  // for bytes 0x80..0xFF; 0 where the byte is unmapped
};

#include "whatwg_tables.inc"

std::string decode_utf16(std::string_view in, bool big_endian) {
  std::string out;
  out.reserve(in.size());
  char16_t lead = 0;
  std::size_t i = 0;
  // Stops before an odd last byte, which is left for the check after the loop.
  for (; i + 1 < in.size(); i += 2) {
    const auto hi = static_cast<unsigned char>(in[big_endian ? i : i + 1]);
    const auto lo = static_cast<unsigned char>(in[big_endian ? i + 1 : i]);
    const char16_t unit = static_cast<char16_t>((hi << 8) | lo);
    if (lead != 0) {
      const char16_t first = lead;
      lead = 0;
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        append_utf8(out, 0x10000 + ((first - 0xD800) << 10) + (unit - 0xDC00));
        continue;
      }
      // The earlier lead had no partner. The current unit is then judged by itself below and may
      // be a new lead.
      append_utf8(out, kReplacementCharacter);
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      lead = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      append_utf8(out, kReplacementCharacter);
    } else {
      append_utf8(out, unit);
    }
  }
  // Gives one U+FFFD even when both an unpaired lead and an odd byte are left.
  if (lead != 0 || i < in.size()) append_utf8(out, kReplacementCharacter);
  return out;
}

std::string decode_single_byte(std::string_view in, const SingleByteIndex& index) {
  std::string out;
  out.reserve(in.size());
  for (char c : in) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      const char16_t cp = index.code_points[b - 0x80];
      append_utf8(out, cp != 0 ? cp : kReplacementCharacter);
    }
  }
  return out;
}

std::string decode_user_defined(std::string_view in) {
  std::string out;
  for (char c : in) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes 0x80..0xFF land on U+F780..U+F7FF, so each original byte can be recovered.
    append_utf8(out, b < 0x80 ? b : 0xF780 + b - 0x80);
  }
  return out;
}

}  // namespace

std::optional<std::string_view> encoding_for_label(std::string_view label) {
  // Built once on first use, which the language makes thread-safe, and never freed, so it stays
  // usable during shutdown.
  static const auto* table = [] {
    auto* map = new std::unordered_map<std::string_view, std::string_view>();
    for (const auto& entry : kLabels) map->emplace(entry.label, entry.name);
    return map;
  }();
  const auto it = table->find(ascii_lowered(trim(label, kAsciiWhiteSpace)));
  if (it == table->end()) return std::nullopt;
  return it->second;
}

std::string decode_text(std::string_view bytes, std::string_view encoding) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return valid_utf8(bytes.substr(3));
  if (bytes.starts_with("\xFE\xFF")) return decode_utf16(bytes.substr(2), true);
  if (bytes.starts_with("\xFF\xFE")) return decode_utf16(bytes.substr(2), false);

  if (encoding == "UTF-16LE") return decode_utf16(bytes, false);
  if (encoding == "UTF-16BE") return decode_utf16(bytes, true);
  if (encoding == "x-user-defined") return decode_user_defined(bytes);
  // Any non-empty input, whatever its length, becomes a single U+FFFD.
  if (encoding == "replacement") return bytes.empty() ? std::string() : std::string("\xEF\xBF\xBD");
  for (const auto& index : kSingleByteIndexes) {
    if (index.name == encoding) return decode_single_byte(bytes, index);
  }
  if (auto text = decode_multi_byte(bytes, encoding)) return *std::move(text);
  return valid_utf8(bytes);
}

// The "parse a MIME type" steps of the MIME Sniffing Standard, reduced to what decoding needs:
// the first valid charset parameter of a valid type. Header bytes stand for themselves.
std::optional<std::string> charset_parameter(std::string_view content_type) {
  const std::string_view in = trim(content_type, kHttpWhiteSpace);
  const std::size_t slash = in.find('/');
  if (slash == std::string_view::npos || !is_http_token(in.substr(0, slash))) return std::nullopt;
  // Without a ';' this is the end of the input, so the parameter loop doesn't run.
  std::size_t pos = std::min(in.find(';', slash), in.size());
  if (!is_http_token(trim_end(in.substr(slash + 1, pos - slash - 1), kHttpWhiteSpace))) return std::nullopt;

  while (pos < in.size()) {
    ++pos;  // past ';'
    pos = std::min(in.find_first_not_of(kHttpWhiteSpace, pos), in.size());
    const std::size_t name_end = std::min(in.find_first_of(";=", pos), in.size());
    const std::string name = ascii_lowered(in.substr(pos, name_end - pos));
    pos = name_end;
    // A parameter without '=' is skipped, and pos stays on the ';' that the next round steps over.
    if (pos < in.size() && in[pos] == ';') continue;
    if (pos >= in.size()) break;
    ++pos;  // past '='
    if (pos >= in.size()) break;
    std::string value;
    if (in[pos] == '"') {
      ++pos;
      while (pos < in.size() && in[pos] != '"') {
        // A backslash makes the next character literal, so \" doesn't close the value; a backslash
        // at the very end is kept.
        if (in[pos] == '\\') {
          if (++pos >= in.size()) {
            value.push_back('\\');
            break;
          }
        }
        value.push_back(in[pos++]);
      }
      // Whatever stands between the closing quote and the next ';' is dropped.
      pos = std::min(in.find(';', pos), in.size());
    } else {
      const std::size_t value_end = std::min(in.find(';', pos), in.size());
      value = std::string(trim_end(in.substr(pos, value_end - pos), kHttpWhiteSpace));
      pos = value_end;
      // An empty unquoted value doesn't count, so in "text/html; charset=; charset=utf-8" the
      // second one is found.
      if (value.empty()) continue;
    }
    // The first charset parameter that is well formed is the one that counts.
    if (name == "charset" && is_header_value_text(value)) return value;
  }
  return std::nullopt;
}

}  // namespace quarn

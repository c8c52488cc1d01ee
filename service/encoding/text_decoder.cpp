#include "service/encoding/text_decoder.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <unordered_map>

namespace quarn {
namespace {

struct LabelEntry {
  std::string_view label;
  std::string_view name;
};

struct SingleByteIndex {
  std::string_view name;
  std::array<char16_t, 128> code_points;  // for bytes 0x80..0xFF; 0 where the byte is unmapped
};

#include "whatwg_tables.inc"

constexpr char32_t kReplacement = 0xFFFD;

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trim_ascii_space(std::string_view s) {
  while (!s.empty() && is_ascii_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_ascii_space(s.back())) s.remove_suffix(1);
  return s;
}

// The UTF-8 decoder of the Encoding Standard: each maximal invalid subpart becomes one U+FFFD.
std::string decode_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  char32_t cp = 0;
  int needed = 0, seen = 0;
  unsigned char lower = 0x80, upper = 0xBF;
  for (std::size_t i = 0; i < in.size();) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (needed == 0) {
      ++i;
      if (b < 0x80) {
        out.push_back(static_cast<char>(b));
      } else if (b >= 0xC2 && b <= 0xDF) {
        needed = 1;
        cp = b & 0x1F;
      } else if (b >= 0xE0 && b <= 0xEF) {
        if (b == 0xE0) lower = 0xA0;
        if (b == 0xED) upper = 0x9F;
        needed = 2;
        cp = b & 0x0F;
      } else if (b >= 0xF0 && b <= 0xF4) {
        if (b == 0xF0) lower = 0x90;
        if (b == 0xF4) upper = 0x8F;
        needed = 3;
        cp = b & 0x07;
      } else {
        append_utf8(out, kReplacement);
      }
      continue;
    }
    if (b < lower || b > upper) {
      // The byte is not consumed: it starts the next sequence.
      cp = 0;
      needed = seen = 0;
      lower = 0x80;
      upper = 0xBF;
      append_utf8(out, kReplacement);
      continue;
    }
    ++i;
    lower = 0x80;
    upper = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
    if (++seen == needed) {
      append_utf8(out, cp);
      cp = 0;
      needed = seen = 0;
    }
  }
  if (needed != 0) append_utf8(out, kReplacement);
  return out;
}

std::string decode_utf16(std::string_view in, bool big_endian) {
  std::string out;
  out.reserve(in.size());
  char16_t lead = 0;
  std::size_t i = 0;
  for (; i + 1 < in.size(); i += 2) {
    const auto hi = static_cast<unsigned char>(in[big_endian ? i : i + 1]);
    const auto lo = static_cast<unsigned char>(in[big_endian ? i + 1 : i]);
    const char16_t unit = static_cast<char16_t>((hi << 8) | lo);
    if (lead != 0) {
      const char16_t first = lead;
      lead = 0;
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((first - 0xD800) << 10) + (unit - 0xDC00));
        continue;
      }
      append_utf8(out, kReplacement);
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      lead = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      append_utf8(out, kReplacement);
    } else {
      append_utf8(out, unit);
    }
  }
  if (lead != 0 || i < in.size()) append_utf8(out, kReplacement);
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
      append_utf8(out, cp != 0 ? cp : kReplacement);
    }
  }
  return out;
}

std::string decode_user_defined(std::string_view in) {
  std::string out;
  for (char c : in) {
    const auto b = static_cast<unsigned char>(c);
    append_utf8(out, b < 0x80 ? b : 0xF780 + b - 0x80);
  }
  return out;
}

// glibc's converters closest to the Encoding Standard's multi-byte decoders.
const char* iconv_name(std::string_view encoding) {
  if (encoding == "GBK" || encoding == "gb18030") return "GB18030";
  if (encoding == "Big5") return "BIG5-HKSCS";
  if (encoding == "EUC-JP") return "EUC-JP";
  if (encoding == "ISO-2022-JP") return "ISO-2022-JP";
  if (encoding == "Shift_JIS") return "CP932";
  if (encoding == "EUC-KR") return "CP949";
  return nullptr;
}

std::string decode_with_iconv(std::string_view in, const char* from) {
  iconv_t cd = iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return decode_utf8(in);
  std::string out;
  std::array<char, 4096> buffer;
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  while (src_left > 0) {
    char* dst = buffer.data();
    std::size_t dst_left = buffer.size();
    const std::size_t rc = iconv(cd, &src, &src_left, &dst, &dst_left);
    out.append(buffer.data(), buffer.size() - dst_left);
    if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    append_utf8(out, kReplacement);
    if (errno == EINVAL) break;  // a sequence cut off at the end
    ++src;                       // skip the byte that cannot start a character
    --src_left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::optional<std::string_view> encoding_for_label(std::string_view label) {
  static const auto* table = [] {
    auto* map = new std::unordered_map<std::string_view, std::string_view>();
    for (const auto& entry : kLabels) map->emplace(entry.label, entry.name);
    return map;
  }();
  const std::string_view trimmed = trim_ascii_space(label);
  std::string lowered(trimmed);
  for (char& c : lowered) c = ascii_lower(c);
  const auto it = table->find(lowered);
  if (it == table->end()) return std::nullopt;
  return it->second;
}

std::string decode_text(std::string_view bytes, std::string_view encoding) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return decode_utf8(bytes.substr(3));
  if (bytes.starts_with("\xFE\xFF")) return decode_utf16(bytes.substr(2), true);
  if (bytes.starts_with("\xFF\xFE")) return decode_utf16(bytes.substr(2), false);

  if (encoding == "UTF-16LE") return decode_utf16(bytes, false);
  if (encoding == "UTF-16BE") return decode_utf16(bytes, true);
  if (encoding == "x-user-defined") return decode_user_defined(bytes);
  if (encoding == "replacement") return bytes.empty() ? std::string() : std::string("\xEF\xBF\xBD");
  for (const auto& index : kSingleByteIndexes) {
    if (index.name == encoding) return decode_single_byte(bytes, index);
  }
  if (const char* name = iconv_name(encoding)) return decode_with_iconv(bytes, name);
  return decode_utf8(bytes);
}

// The "parse a MIME type" steps of the MIME Sniffing Standard, reduced to what decoding needs:
// the first valid charset parameter of a valid type. Header bytes stand for themselves.
std::optional<std::string> charset_parameter(std::string_view content_type) {
  const auto is_http_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  const auto is_token = [](std::string_view s) {
    constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
    return !s.empty() && std::all_of(s.begin(), s.end(), [&](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
             kSymbols.find(c) != std::string_view::npos;
    });
  };
  const auto is_quoted_string_text = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
      const auto b = static_cast<unsigned char>(c);
      return b == '\t' || (b >= 0x20 && b != 0x7F);
    });
  };
  const auto trim_end = [&](std::string_view s) {
    while (!s.empty() && is_http_space(s.back())) s.remove_suffix(1);
    return s;
  };

  std::string_view in = content_type;
  while (!in.empty() && is_http_space(in.front())) in.remove_prefix(1);
  in = trim_end(in);
  const std::size_t slash = in.find('/');
  if (slash == std::string_view::npos || !is_token(in.substr(0, slash))) return std::nullopt;
  std::size_t pos = std::min(in.find(';', slash), in.size());
  if (!is_token(trim_end(in.substr(slash + 1, pos - slash - 1)))) return std::nullopt;

  while (pos < in.size()) {
    ++pos;  // past ';'
    while (pos < in.size() && is_http_space(in[pos])) ++pos;
    const std::size_t name_end = std::min(in.find_first_of(";=", pos), in.size());
    std::string name(in.substr(pos, name_end - pos));
    for (char& c : name) c = ascii_lower(c);
    pos = name_end;
    if (pos < in.size() && in[pos] == ';') continue;
    if (pos >= in.size()) break;
    ++pos;  // past '='
    if (pos >= in.size()) break;
    std::string value;
    if (in[pos] == '"') {
      ++pos;
      while (pos < in.size() && in[pos] != '"') {
        if (in[pos] == '\\') {
          if (++pos >= in.size()) {
            value.push_back('\\');
            break;
          }
        }
        value.push_back(in[pos++]);
      }
      pos = std::min(in.find(';', pos), in.size());
    } else {
      const std::size_t value_end = std::min(in.find(';', pos), in.size());
      value = std::string(trim_end(in.substr(pos, value_end - pos)));
      pos = value_end;
      if (value.empty()) continue;
    }
    // The first charset parameter that is well formed is the one that counts.
    if (name == "charset" && is_quoted_string_text(value)) return value;
  }
  return std::nullopt;
}

}  // namespace quarn

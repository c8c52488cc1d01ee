// The multi-byte decoders against the WHATWG indexes and the web-platform-tests' decoder cases.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "service/encoding/text_decoder.h"
#include "service/json.h"
#include "text/utf8_text.h"

namespace quarn {
namespace {

const std::filesystem::path kWhatwg = QUARN_WHATWG_DIR;
const std::string kFffd = "\xEF\xBF\xBD";

std::string utf8(char32_t cp) {
  std::string out;
  append_utf8(out, cp);
  return out;
}

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// (pointer, code point) lines of an index-<name>.txt file.
std::vector<std::pair<std::uint32_t, char32_t>> read_index(const std::string& name) {
  std::ifstream in(kWhatwg / ("index-" + name + ".txt"));
  EXPECT_TRUE(in) << name;
  std::vector<std::pair<std::uint32_t, char32_t>> entries;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::uint32_t pointer = 0;
    std::uint32_t code_point = 0;
    fields >> pointer >> std::hex >> code_point;
    entries.emplace_back(pointer, static_cast<char32_t>(code_point));
  }
  return entries;
}

std::string two_bytes(int lead, int trail) { return bytes({lead, trail}); }

// Every pointer of an index, written as the bytes the encoding uses for it, decodes to the
// index's code point. This is what the web-platform-tests' *-decode.html pages check.
TEST(MultiByteDecoding, EveryIndexPointer) {
  const struct {
    const char* encoding;
    const char* index;
    std::uint32_t pointer_limit;  // pointers this encoding's byte form can reach
    std::function<std::string(std::uint32_t)> encode;
  } cases[] = {
      {"Shift_JIS", "jis0208", 11104,
       [](std::uint32_t p) {
         const int lead = static_cast<int>(p / 188);
         const int trail = static_cast<int>(p % 188);
         return two_bytes(lead + (lead < 0x1F ? 0x81 : 0xC1), trail + (trail < 0x3F ? 0x40 : 0x41));
       }},
      {"EUC-JP", "jis0208", 94 * 94,
       [](std::uint32_t p) { return two_bytes(static_cast<int>(p / 94 + 0xA1), static_cast<int>(p % 94 + 0xA1)); }},
      {"EUC-JP", "jis0212", 94 * 94,
       [](std::uint32_t p) {
         return "\x8F" + two_bytes(static_cast<int>(p / 94 + 0xA1), static_cast<int>(p % 94 + 0xA1));
       }},
      {"ISO-2022-JP", "jis0208", 94 * 94,
       [](std::uint32_t p) {
         return "\x1B$B" + two_bytes(static_cast<int>(p / 94 + 0x21), static_cast<int>(p % 94 + 0x21));
       }},
      {"EUC-KR", "euc-kr", 126 * 190,
       [](std::uint32_t p) { return two_bytes(static_cast<int>(p / 190 + 0x81), static_cast<int>(p % 190 + 0x41)); }},
      {"gb18030", "gb18030", 126 * 190,
       [](std::uint32_t p) {
         const int trail = static_cast<int>(p % 190);
         return two_bytes(static_cast<int>(p / 190 + 0x81), trail + (trail < 0x3F ? 0x40 : 0x41));
       }},
      {"Big5", "big5", 126 * 157,
       [](std::uint32_t p) {
         const int trail = static_cast<int>(p % 157);
         return two_bytes(static_cast<int>(p / 157 + 0x81), trail + (trail < 0x3F ? 0x40 : 0x62));
       }},
  };
  for (const auto& c : cases) {
    int checked = 0;
    for (const auto& [pointer, code_point] : read_index(c.index)) {
      if (pointer >= c.pointer_limit) continue;
      ++checked;
      const std::string encoded = c.encode(pointer);
      ASSERT_EQ(decode_text(encoded, c.encoding), utf8(code_point)) << c.encoding << " pointer " << pointer;
    }
    EXPECT_GT(checked, 0) << c.encoding << " " << c.index;
  }
}

// The four-byte gb18030 sequences: the first pointer of every range decodes to the range's
// first code point, and the one pointer the standard handles on its own.
TEST(MultiByteDecoding, Gb18030Ranges) {
  const auto four_bytes = [](std::uint32_t pointer) {
    return bytes({static_cast<int>(pointer / 12600 + 0x81), static_cast<int>(pointer / 1260 % 10 + 0x30),
                  static_cast<int>(pointer / 10 % 126 + 0x81), static_cast<int>(pointer % 10 + 0x30)});
  };
  for (const auto& [pointer, code_point] : read_index("gb18030-ranges")) {
    ASSERT_EQ(decode_text(four_bytes(pointer), "gb18030"), utf8(code_point)) << "pointer " << pointer;
  }
  EXPECT_EQ(decode_text(four_bytes(7457), "gb18030"), utf8(0xE7C7));
}

TEST(MultiByteDecoding, WebPlatformTestCases) {
  std::ifstream in(kWhatwg / "wpt/multi-byte-decoder-cases.json");
  const Json cases = Json::parse(in);
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    std::string input;
    for (const auto& b : c["bytes"]) input += static_cast<char>(b.get<int>());
    EXPECT_EQ(decode_text(input, c["encoding"].get<std::string>()), c["text"].get<std::string>()) << c["name"];
  }
}

// Where each decoder's state machine turns bytes into errors, and which bytes it reads again.
TEST(MultiByteDecoding, ErrorsAndBytesReadAgain) {
  const struct {
    const char* encoding;
    std::string input;
    std::string text;
  } cases[] = {
      // Shift_JIS: single bytes, the private-use rows, a lead byte cut off or followed by a bad trail.
      {"Shift_JIS", "\x80\xA1\xDF", "\u0080\uFF61\uFF9F"},
      {"Shift_JIS", "\xA0", kFffd},
      {"Shift_JIS", "\xFD\xFE\xFF", kFffd + kFffd + kFffd},
      {"Shift_JIS", "\xF0\x40", "\uE000"},
      {"Shift_JIS", "\xF9\xFC", "\uE757"},
      {"Shift_JIS", "\x82", kFffd},
      {"Shift_JIS", "\x82 a", kFffd + " a"},  // an ASCII trail is read again
      {"Shift_JIS",
       "\x82\xFD"
       "a",
       kFffd + "a"},  // a non-ASCII one is not
      {"Shift_JIS", "\x81\x7F", kFffd + "\x7F"},
      // EUC-JP: half-width katakana, JIS X 0212 behind 0x8F, bad trails.
      {"EUC-JP", "\x8E\xA1\x8E\xDF", "\uFF61\uFF9F"},
      {"EUC-JP", "\x8E\xE0", kFffd},
      {"EUC-JP", "\x8E ", kFffd + " "},
      {"EUC-JP", "\x8F\xA1 ", kFffd + " "},
      {"EUC-JP", "\x8F\xA2\xAF\xA4\xA2", "\u02D8\u3042"},  // the JIS X 0212 flag is dropped after one character
      {"EUC-JP", "\xA4", kFffd},
      {"EUC-JP", "\x80\xFF", kFffd + kFffd},
      // EUC-KR
      {"EUC-KR", "\x81\x41\xB0\xA1", "\uAC02\uAC00"},
      {"EUC-KR", "\x81 ", kFffd + " "},
      {"EUC-KR", "\x80\xFF\xC9", kFffd + kFffd + kFffd},
      // gb18030 and GBK: one decoder; four-byte forms, their gaps and the limits.
      {"gb18030", "\x80\xA1\xA1", "\u20AC\u3000"},
      {"GBK", "\x81\x30\x81\x30", "\u0080"},
      {"gb18030", "\x84\x31\xA4\x39", "\uFFFF"},
      {"gb18030", "\x90\x30\x81\x30", "\U00010000"},
      {"gb18030", "\xE3\x32\x9A\x35", "\U0010FFFF"},
      {"gb18030", "\xE3\x32\x9A\x36", kFffd},  // past U+10FFFF
      {"gb18030", "\x84\x31\xA5\x30", kFffd},  // between the BMP and the supplementary planes
      {"gb18030", "\xFE\x59", "\u9FB4"},       // changed in GB18030-2022
      {"gb18030", "\xA6\xD9", "\uFE10"},       // changed in GB18030-2022
      {"gb18030", "\xFF", kFffd},
      {"gb18030", "\x81", kFffd},
      {"gb18030", "\x81\x30", kFffd},
      {"gb18030", "\x81\x30\x81", kFffd},
      {"gb18030", "\x81\x30 ", kFffd + "0 "},
      {"gb18030", "\x81\x30\x81 ", kFffd + "0" + kFffd + " "},
      {"gb18030", "\x81\x7F", kFffd + "\x7F"},
      // Big5: the four pointers that give two code points, an unmapped pointer with an ASCII trail.
      {"Big5", "\x88\x62\x88\x64", "\u00CA\u0304\u00CA\u030C"},
      {"Big5", "\x88\xA3\x88\xA5", "\u00EA\u0304\u00EA\u030C"},
      {"Big5", "\xA4\x40", "\u4E00"},
      {"Big5", "\x87\x40", "\u43F0"},
      {"Big5", "\x81\x40", kFffd + "@"},
      {"Big5", "\xA4\x7F", kFffd + "\x7F"},
      {"Big5", "\x80\xFF", kFffd + kFffd},
      {"Big5", "\xA4", kFffd},
      // ISO-2022-JP: a trail byte lost to the end, an escape inside a character.
      {"ISO-2022-JP", "\x1B$B$", kFffd},
      {"ISO-2022-JP", "\x1B$B$\x1B(B", kFffd},
      {"ISO-2022-JP", "\x1B$B\x80", kFffd},
      {"ISO-2022-JP", "\x1B", kFffd},
      {"ISO-2022-JP", "\x1B(", kFffd + "("},
      {"ISO-2022-JP", "\x80", kFffd},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_text(c.input, c.encoding), c.text) << c.encoding << " " << c.input;
}

}  // namespace
}  // namespace quarn

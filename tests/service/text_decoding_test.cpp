// Decoding answers by their charset label, checked against the WHATWG tables and the
// web-platform-tests data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "service/encoding/text_decoder.h"
#include "service/json.h"
#include "service/relay_common.h"
#include "text/utf8_text.h"

namespace quarn {
namespace {

// The build supplies this directory. It holds the label list, an index file for each single-byte
// encoding and, under wpt, the test data.
const std::filesystem::path kWhatwg = QUARN_WHATWG_DIR;

Json read_json(const std::filesystem::path& path) {
  std::ifstream in(path);
  // Parsing throws on empty input, so a missing file fails the test instead of passing with no
  // cases.
  return Json::parse(in);
}

// Builds the expected text without using the decoder under test. It writes at most three bytes, so
// the code point must be below U+10000: U+20AC gives E2 82 AC.
std::string utf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// U+FFFD in UTF-8, the character a decoder puts in place of bytes it cannot read.
const std::string kFffd = "\xEF\xBF\xBD";

// The parameter's name matches in any case, while its value keeps the case it came in. The first
// charset wins over a later one, a semicolon inside quotes does not end a parameter, and backslash
// escapes in a quoted value are undone.
TEST(CharsetParameter, ReadFromContentType) {
  const struct {
    const char* content_type;
    std::optional<std::string> charset;
  } cases[] = {
      {"application/json; charset=iso-8859-1", "iso-8859-1"},
      {"application/json;charset=\"utf-8\"", "utf-8"},
      {"text/plain; CHARSET=KOI8-R", "KOI8-R"},
      {"text/plain; format=flowed; charset=shift_jis", "shift_jis"},
      {"text/plain; name=\"a;b\"; charset=gbk", "gbk"},
      {"text/plain; flag; charset=big5", "big5"},
      {"text/plain; charset=gbk; charset=big5", "gbk"},
      {"text/plain; charset=\"say \\\"hi\\\"\"", "say \"hi\""},
      {"json; charset=utf-8", std::nullopt},  // not a MIME type
      {"application/json", std::nullopt},
      {"application/json; charset", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(charset_parameter(c.content_type), c.charset) << c.content_type;
}

// Header bytes from the test's text: code points up to U+00FF are the bytes themselves.
std::optional<std::string> latin1_bytes(const std::string& utf8_text) {
  std::string out;
  for (std::size_t i = 0; i < utf8_text.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8_text[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else if ((b == 0xC2 || b == 0xC3) && i + 1 < utf8_text.size()) {
      // The lead byte's low two bits become the top two bits of the result, and ++i consumes the
      // trail byte. For C3 A9, 0x03 << 6 is 0xC0, and with 0x29 from the trail that makes 0xE9.
      out += static_cast<char>(((b & 0x03) << 6) | (static_cast<unsigned char>(utf8_text[++i]) & 0x3F));
    } else {
      return std::nullopt;  // beyond U+00FF: cannot occur in a header
    }
  }
  return out;
}

TEST(CharsetParameter, EncodingOfWptMimeTypes) {
  std::ifstream in(std::filesystem::path(QUARN_CORPORA_DIR) / "wpt-mimesniff/mime-types.json");
  int checked = 0;
  for (const auto& test : Json::parse(in)) {
    // The list also holds entries that are not objects and cases that give no encoding; neither
    // has anything to compare.
    if (!test.is_object() || !test.contains("encoding")) continue;
    const auto header = latin1_bytes(test["input"].get<std::string>());
    if (!header) continue;
    ++checked;
    const auto charset = charset_parameter(*header);
    // A missing charset and a label that names no encoding both end as nullopt, which is compared
    // with the data's null.
    const auto encoding = charset ? encoding_for_label(*charset) : std::nullopt;
    const Json expected = test["encoding"];
    EXPECT_EQ(encoding ? Json(std::string(*encoding)) : Json(nullptr), expected) << test["input"];
  }
  // Guards against a test that passes because the skips above left it nothing to check.
  EXPECT_GT(checked, 30);
}

// Expects the encoding's name exactly as the standard's list spells it. The two checks after the
// loop show that case is ignored, and that Latin-1 labels name windows-1252.
TEST(EncodingLabels, EveryStandardLabelResolves) {
  for (const auto& group : read_json(kWhatwg / "encodings.json")) {
    for (const auto& encoding : group["encodings"]) {
      for (const auto& label : encoding["labels"]) {
        EXPECT_EQ(encoding_for_label(label.get<std::string>()), encoding["name"].get<std::string>()) << label;
      }
    }
  }
  EXPECT_EQ(encoding_for_label("ISO-8859-1"), "windows-1252");
  EXPECT_EQ(encoding_for_label("Latin1"), "windows-1252");
}

TEST(EncodingLabels, WhitespaceAroundLabels) {
  const Json table = read_json(kWhatwg / "wpt/label-whitespace.json");
  for (const auto& ws : table["stripped_around_label"]) {
    const std::string s = ws.get<std::string>();
    EXPECT_EQ(encoding_for_label(std::string(s).append("utf-8").append(s)), "UTF-8");
    EXPECT_EQ(encoding_for_label(s + "latin1"), "windows-1252");
  }
  // Other whitespace is not stripped: on either side it makes the whole label unknown, even around
  // a valid name.
  for (const auto& ws : table["not_stripped_label_is_invalid"]) {
    const std::string s = ws.get<std::string>();
    EXPECT_FALSE(encoding_for_label(s + "utf-8")) << ws.dump();
    EXPECT_FALSE(encoding_for_label("utf-8" + s)) << ws.dump();
  }
}

TEST(EncodingLabels, UnsupportedLabelsNameNoEncoding) {
  std::ifstream in(kWhatwg / "wpt/unsupported-labels.txt");
  std::string label;
  int seen = 0;
  while (std::getline(in, label)) {
    if (label.empty()) continue;
    ++seen;
    EXPECT_FALSE(encoding_for_label(label)) << label;
  }
  // A missing file would skip the loop without an error, so the count is what makes the test fail
  // then.
  EXPECT_GT(seen, 100);
}

// Every byte of every single-byte encoding against its index file and the unmapped-byte table.
TEST(SingleByteDecoding, MatchesIndexes) {
  for (const auto& entry : read_json(kWhatwg / "wpt/single-byte-unmapped-bytes.json")) {
    const std::string name = entry["encoding"];
    std::string index_name = name;
    for (char& c : index_name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The two names share one index, so there is no index file for the -i form.
    if (index_name == "iso-8859-8-i") index_name = "iso-8859-8";
    std::ifstream index(kWhatwg / ("index-" + index_name + ".txt"));
    std::string expected[128];
    // Slot 0 stands for byte 0x80 and slot 127 for 0xFF. Each starts as U+FFFD, so a byte with no
    // line in the index is expected to decode to the replacement character.
    for (auto& e : expected) e = kFffd;
    std::string line;
    while (std::getline(index, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      unsigned pointer = 0, code_point = 0;
      // The pointer is decimal and the code point hexadecimal, so the base changes between the two
      // reads. In windows-1252, pointer 0 with 0x20AC says that byte 0x80 is the euro sign.
      fields >> pointer >> std::hex >> code_point;
      expected[pointer] = utf8(code_point);
    }
    // Checks the two data sources against each other before the decoder: a byte listed as unmapped
    // must have no line in the index.
    for (const auto& b : entry["unmapped_bytes"]) EXPECT_EQ(expected[b.get<int>() - 0x80], kFffd);
    // The counter is an int because an unsigned char would wrap from 0xFF to 0 and never end the
    // loop.
    for (int b = 0x80; b <= 0xFF; ++b) {
      EXPECT_EQ(decode_text(std::string(1, static_cast<char>(b)), name), expected[b - 0x80]) << name << " " << b;
    }
    EXPECT_EQ(decode_text("plain ASCII", name), "plain ASCII");
  }
}

// A byte order mark overrides the label and is removed from the text. An unknown or missing
// charset falls back to UTF-8, and plain utf-16 means little-endian. The label iso-2022-kr turns
// the whole input into one U+FFFD. Inputs with zero bytes are given a length, since a bare literal
// would end at the first zero.
TEST(ResponseText, DecodedByLabelAndByteOrderMark) {
  const struct {
    std::string bytes;
    std::optional<std::string> content_type;
    std::string text;
  } cases[] = {
      {"\"caf\xE9 \x80\"", "application/json; charset=iso-8859-1", "\"caf\u00E9 \u20AC\""},
      {"\"caf\xC3\xA9\"", "application/json; charset=no-such-charset", "\"caf\u00E9\""},
      {"\"caf\xC3\xA9\"", std::nullopt, "\"caf\u00E9\""},
      {"\xEF\xBB\xBF{}", "application/json; charset=iso-8859-1", "{}"},
      {std::string("\xFF\xFE{\0}\0", 6), "application/json; charset=utf-8", "{}"},
      {std::string("\xFE\xFF\0[\0]", 6), std::nullopt, "[]"},
      {std::string("[\0]\0", 4), "text/plain; charset=utf-16", "[]"},
      {std::string("\0[\0]", 4), "text/plain; charset=utf-16be", "[]"},
      {"\x82\xA0", "text/plain; charset=shift_jis", "\u3042"},
      {"\xA4\xA2", "text/plain; charset=euc-jp", "\u3042"},
      {"\x1B$B$\"\x1B(B", "text/plain; charset=iso-2022-jp", "\u3042"},
      {"\xC4\xE3", "text/plain; charset=gbk", "\u4F60"},
      {"\xA4\xA4", "text/plain; charset=big5", "\u4E2D"},
      {"\xB0\xA1", "text/plain; charset=euc-kr", "\uAC00"},
      {"abc", "text/plain; charset=iso-2022-kr", kFffd},
      {"\x80", "text/plain; charset=x-user-defined", "\uF780"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_response_text(c.bytes, c.content_type), c.text) << c.content_type.value_or("(none)");
  }
}

// The file names, form fields and blank checks read UTF-8 with the same decoder as the answers:
// overlong forms, surrogates and values past U+10FFFF are not text, and never count as blank.
TEST(Utf8Text, OneDecoderForEveryUse) {
  const struct {
    std::string bytes;
    bool blank;
  } cases[] = {
      {"", true},
      {" \t\u00A0\u3000\u2028", true},
      {"\xC0\xA0", false},             // an overlong space
      {"\xE0\x80\xA0", false},         // the same, in three bytes
      {"\xC2\x85\xE2\x80\x8A", true},  // U+0085 and U+200A
      {"\xED\xA0\x80", false},         // an encoded surrogate
      {"\xF4\x90\x80\x80", false},     // past U+10FFFF
      {"\xE2\x80", false},             // cut off
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_blank(c.bytes), c.blank) << c.bytes;
    // With no label the decoder reads UTF-8, so both functions must replace the same bytes with
    // the same number of U+FFFD.
    EXPECT_EQ(valid_utf8(c.bytes), decode_response_text(c.bytes, std::nullopt)) << c.bytes;
  }
  // An ill-formed subpart is one code point, as it is one U+FFFD.
  EXPECT_EQ(first_code_points("\xE2\x82"
                              "ab",
                              2),
            "\xE2\x82"
            "a");
  // 80 cannot follow F0, so these three bytes count as three code points and the limit is reached
  // before the "a".
  EXPECT_EQ(first_code_points("\xF0\x80\x80"
                              "a",
                              3),
            "\xF0\x80\x80");
}

TEST(ResponseText, InvalidSequencesBecomeReplacementCharacters) {
  // The number of U+FFFD depends on how far a sequence was valid. E2 82 could still have become a
  // character, so it gives one. In ED A0 80 the second byte already rules that out, so each byte
  // gives its own.
  const std::pair<std::string, std::string> utf8_cases[] = {
      {"a\xFF"
       "b",
       "a" + kFffd + "b"},
      {"\xF0\x80\x80", kFffd + kFffd + kFffd},  // overlong lead: each byte on its own
      {"\xED\xA0\x80", kFffd + kFffd + kFffd},  // an encoded surrogate
      {"\xE2\x82", kFffd},                      // cut off at the end: one character
      {"\xE2\x82"
       "a",
       kFffd + "a"},
      {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
  };
  for (const auto& [bytes, text] : utf8_cases) EXPECT_EQ(decode_response_text(bytes, std::nullopt), text);

  // The bytes are little-endian, so 3D D8 00 DE is the pair D83D DE00: 0x10000 + (0x3D << 10) +
  // 0x200 = 0x1F600. A lone surrogate uses up only its own two bytes, so the "a" after it
  // survives.
  const std::pair<std::string, std::string> utf16_cases[] = {
      {std::string("\x3D\xD8\x00\xDE", 4), "\U0001F600"},
      {std::string("\x3D\xD8"
                   "a\0",
                   4),
       kFffd + "a"},  // a lead surrogate without its trail
      {std::string("\x00\xDE"
                   "a\0",
                   4),
       kFffd + "a"},                          // a trail surrogate alone
      {std::string("a\0b", 3), "a" + kFffd},  // an odd byte at the end
  };
  for (const auto& [bytes, text] : utf16_cases) {
    EXPECT_EQ(decode_response_text(bytes, "text/plain; charset=utf-16le"), text);
  }
  // 0x82 is a lead byte that needs a second one, as in 82 A0 above; at the end of the input it
  // gives one replacement character instead of being dropped.
  EXPECT_EQ(decode_response_text("\x82", "text/plain; charset=shift_jis"), kFffd);
}

}  // namespace
}  // namespace quarn

// The body rule: blank text, any JSON value, the nesting limit, trailing content, and the
// JSONTestSuite corpus.
#include <gtest/gtest.h>

#include <filesystem>

#include "service/relay_common.h"
#include "test_files.h"

namespace quarn {
namespace {

// Text goes through body_from_text and is compared with one of two outcomes: the parsed value, or
// the untouched text wrapped by raw as {"raw": text}. The second argument decides what blank text
// becomes, {} when true and the raw wrapper when false. nested_arrays(n) builds arrays exactly n
// deep, so the table can sit on both sides of the limit: 127 parses, 128 comes back raw. The
// corpus test also runs parse_json_strict on the file's bytes, and decodes them without a charset
// before applying the body rule.
std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

Json raw(std::string_view text) { return Json{{"raw", text}}; }

TEST(BodyRule, ShapesOfAnswers) {
  const struct {
    std::string text;
    Json expected;
  } cases[] = {
      {"", Json::object()},
      {" \r\n\t ", Json::object()},
      {"\u00A0\u3000\u2028", Json::object()},  // Unicode white space counts as blank
      {R"({"b":1,"a":2})", Json::parse(R"({"b":1,"a":2})")},
      {"[1,2]", Json::array({1, 2})},
      {"null", nullptr},
      {"\"text\"", "text"},
      {" 42 \n", 42},
      {"<html><body>Bad gateway</body></html>", raw("<html><body>Bad gateway</body></html>")},
      {"{} x", raw("{} x")},
      {"{}\u00A0", raw("{}\u00A0")},  // only JSON white space may follow the value
      {"[1,]", raw("[1,]")},
      {std::string("{}\0{\"more\":1}", 13), raw(std::string("{}\0{\"more\":1}", 13))},
      {"  oops  ", raw("  oops  ")},  // the raw text is not trimmed
      {nested_arrays(127), Json::parse(nested_arrays(127))},
      {nested_arrays(128), raw(nested_arrays(128))},
      {nested_arrays(200), raw(nested_arrays(200))},
      {R"(["[[[[", {"k": "{{{{"}])", Json::parse(R"(["[[[[", {"k": "{{{{"}])")},
  };
  for (const auto& c : cases) EXPECT_EQ(body_from_text(c.text, true), c.expected) << c.text;
}

TEST(BodyRule, BlankTextIsRawWhenBlankIsNotEmpty) {
  EXPECT_EQ(body_from_text("", false), raw(""));
  EXPECT_EQ(body_from_text(" \n", false), raw(" \n"));
}

TEST(BodyRule, KeepsMemberOrderAndLargeIntegers) {
  // The number is 2^53 + 2. Comparing the dumped text catches a reordered member or a changed
  // digit, which comparing two parsed values could miss.
  const Json body = body_from_text(R"({"z":1,"a":9007199254740994})", true);
  EXPECT_EQ(body.dump(), R"({"z":1,"a":9007199254740994})");
}

TEST(JsonTestSuite, AcceptsEveryValidAndRefusesEveryInvalidDocument) {
  const std::filesystem::path folder = std::filesystem::path(QUARN_CORPORA_DIR) / "JSONTestSuite/test_parsing";
  int valid = 0, invalid = 0;
  // Names that start with neither y_ nor n_ are passed over, neither checked nor counted.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    const std::string bytes = test::read_file(entry.path());
    if (name.starts_with("y_")) {
      ++valid;
      EXPECT_TRUE(parse_json_strict(bytes).has_value()) << name;
      // For an array or a scalar contains is false, so this holds for valid documents of any shape
      // that have no top-level "raw" member.
      EXPECT_FALSE(body_from_text(decode_response_text(bytes, std::nullopt), true).contains("raw")) << name;
    } else if (name.starts_with("n_")) {
      ++invalid;
      EXPECT_FALSE(parse_json_strict(bytes).has_value()) << name;
      const std::string text = decode_response_text(bytes, std::nullopt);
      // False is passed because blank text is invalid JSON too: with true it would become {} and
      // not match raw(text).
      EXPECT_EQ(body_from_text(text, false), raw(text)) << name;
    }
  }
  EXPECT_GT(valid, 90);  // the corpus is really there
  EXPECT_GT(invalid, 150);
}

}  // namespace
}  // namespace quarn

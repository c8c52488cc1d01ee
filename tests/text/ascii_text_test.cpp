// Case rules that compare names drawn from ASCII: never past ASCII, yet as Unicode upper-cases.
#include <gtest/gtest.h>

#include "text/ascii_text.h"

namespace quarn {
namespace {

TEST(AsciiText, UpperCaseMappingKeepsOnlyResultsThatAreAllAscii) {
  const struct {
    const char* given;
    std::optional<std::string> upper;
  } cases[] = {
      {"get", "GET"},
      {"Delete", "DELETE"},
      {"po\u017Ft", "POST"},        // long s
      {"stra\u00DFe", "STRASSE"},   // sharp s becomes two letters
      {"\uFB03x", "FFIX"},          // ligature becomes three
      {"\u0131d", "ID"},            // dotless i
      {"caf\u00E9", std::nullopt},  // É is not ASCII
      {"p\xC5", std::nullopt},      // a cut sequence is no character at all
      {"", ""},
      {"a-1_b", "A-1_B"},
  };
  for (const auto& c : cases) EXPECT_EQ(ascii_upper_case_mapping(c.given), c.upper) << c.given;
}

TEST(AsciiText, SuffixComparisonIgnoresOnlyAsciiCase) {
  const struct {
    const char* text;
    const char* suffix;
    bool ends;
  } cases[] = {
      {"clip.MP4", ".mp4", true},
      {"clip.mp4", ".mp4", true},
      {"mp4", ".mp4", false},
      {"clip.mp4x", ".mp4", false},
      {"", "", true},
      {"clip.\u00C9", ".\u00E9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ascii_iends_with(c.text, c.suffix), c.ends) << c.text << " " << c.suffix;
}

}  // namespace
}  // namespace quarn

// The stand-in service's search rule on its two catalogues: every word must match, a word matches
// its stem and plural, case and accents do not count, and every country has creators and channels.
#include <gtest/gtest.h>

#include "catalogue_words.h"
#include "channels.h"
#include "creators.h"
#include "search_text.h"

namespace devservice {
namespace {

// Tests the search from single words up to whole catalogues. Text is first folded and split into
// words, the query loses its filler words, and a field then matches a word by its stem or its
// beginning. The catalogue tests run phrases through that chain and check which creators and
// channels remain.
TEST(SearchText, FoldsCaseAndAccentsAndSplitsWordsInAnyScript) {
  EXPECT_EQ(fold_text("CHLOÉ Zoë İstanbul straße"), "chloe zoe istanbul strasse");
  EXPECT_EQ(text_words("Home-cooking, in  Lahore! طبخ 2024"),
            (std::vector<std::string>{"home", "cooking", "in", "lahore", "طبخ", "2024"}));
  // Bytes that are not UTF-8 separate words instead of breaking the search.
  EXPECT_EQ(text_words("cook\xff"
                       "ing"),
            (std::vector<std::string>{"cook", "ing"}));
}

TEST(SearchText, StemsPluralsAndVerbEndings) {
  // Endings are not cut blindly: "sing" and "red" would shrink to a letter or two, and "bus",
  // "status" and "fitness" end in an s that marks no plural. "bakeries" has to regain its y to
  // meet "bakery".
  const std::pair<const char*, const char*> cases[] = {
      {"cooks", "cook"},    {"cooking", "cook"}, {"cooked", "cook"},     {"cook", "cook"},     {"bakeries", "bakery"},
      {"classes", "class"}, {"boxes", "box"},    {"fitness", "fitness"}, {"status", "status"}, {"bus", "bus"},
      {"pets", "pet"},      {"sing", "sing"},    {"red", "red"},
  };
  for (const auto& [word, stem] : cases) EXPECT_EQ(word_stem(word), stem) << word;
}

TEST(SearchText, FieldMatchesStemsPrefixesAndWholeShortWords) {
  const SearchField field("Home Cooking Pakistan PK");
  // "pak" matches as the beginning of Pakistan, and "pk" because it is a whole word of the field.
  for (const char* word : {"cooks", "cook", "cooking", "cooked", "home", "homes", "pakistan", "pak", "pk"}) {
    EXPECT_TRUE(field.matches(word)) << word;
  }
  // "pa" is too short to count as a beginning, and "ooking" occurs only inside a word.
  for (const char* word : {"baking", "p", "pa", "cooker", "ooking"}) EXPECT_FALSE(field.matches(word)) << word;
  // The caller folds the query word, while the field is given its text unfolded.
  EXPECT_TRUE(SearchField("Chloé Khan").matches(fold_text("CHLOE")));
}

TEST(SearchText, QueryWordsDropFillerAndFold) {
  // "cooking" keeps its ending here, so stems are left to the matching step.
  EXPECT_EQ(query_words("Cooking creators in PAKISTAN"), (std::vector<std::string>{"cooking", "pakistan"}));
}

class Catalogues : public ::testing::Test {
 protected:
  // Built on first use and then shared by the tests, which is possible because they only read it.
  static const CreatorCatalogue& creators() {
    static const CreatorCatalogue catalogue;
    return catalogue;
  }
  static const ChannelCatalogue& channels() {
    static const ChannelCatalogue catalogue;
    return catalogue;
  }
};

TEST_F(Catalogues, EveryWordOfAPhraseMustMatch) {
  const auto found = channels().search("home cooks", "", ChannelCatalogue::kDefaultMaxLimit);
  ASSERT_FALSE(found.empty());
  for (const Channel* channel : found) EXPECT_EQ(channel->niche, "home cooking") << channel->title;
  // The first two words match as before, so the unknown third word alone empties the result.
  EXPECT_TRUE(channels().search("home cooks qwxzv", "", ChannelCatalogue::kDefaultMaxLimit).empty());

  const CreatorSearch search = creators().search(CreatorQuery{"cooking creators in Pakistan", {}, {}, {}});
  ASSERT_FALSE(search.matches.empty());
  for (const auto& match : search.matches) {
    EXPECT_EQ(match.creator->country_code, "PK");
    EXPECT_EQ(match.creator->niche, "home cooking");
  }
}

TEST_F(Catalogues, CaseAndAccentsDoNotCount) {
  const auto plain = creators().search(CreatorQuery{"chloe", {}, {}, {}});
  const auto accented = creators().search(CreatorQuery{"CHLOÉ", {}, {}, {}});
  ASSERT_FALSE(plain.matches.empty());
  ASSERT_EQ(plain.matches.size(), accented.matches.size());
  for (size_t i = 0; i < plain.matches.size(); ++i) {
    // Compares pointers, so both spellings must find the same entries in the same order; the size
    // check above keeps the index in range.
    EXPECT_EQ(plain.matches[i].creator, accented.matches[i].creator);
    EXPECT_NE(plain.matches[i].creator->display_name.find("Chloé"), std::string::npos);
  }
  EXPECT_FALSE(channels().search("ZOË", "", ChannelCatalogue::kDefaultMaxLimit).empty());
}

TEST_F(Catalogues, EveryCountryFindsThePlaceholderSearches) {
  for (const Country& country : catalogue_countries()) {
    SCOPED_TRACE(country.code);
    // A channel search takes the country as a code or as a name. For creators, the code goes in
    // the filter and the name can be part of the phrase.
    EXPECT_FALSE(channels().search("home cooks", country.code, 12).empty());
    EXPECT_FALSE(channels().search("home cooks", country.name, 12).empty());
    EXPECT_FALSE(creators().search(CreatorQuery{"cooking creators", {country.code}, {}, {}}).matches.empty());
    EXPECT_FALSE(creators()
                     .search(CreatorQuery{std::string("cooking creators in ") + country.name, {}, {}, {}})
                     .matches.empty());
  }
}

}  // namespace
}  // namespace devservice

#pragma once
// How the service's searches read text: words without case or accents, each matching its simple
// stem and plural, and a phrase matching when every word of it does.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devservice {

// Case-folded text with accents and other combining marks removed ("Chloé" gives "chloe").
std::string fold_text(std::string_view text);
// The folded words of a text: runs of letters and digits in any script; everything else separates.
std::vector<std::string> text_words(std::string_view text);
// The word without one plural or verb ending: "cooks", "cooking" and "cooked" all give "cook".
std::string word_stem(std::string_view word);
// The words of a search phrase that say something about whom to find (filler such as "creators",
// "in" or "channel" left out).
std::vector<std::string> query_words(std::string_view phrase);

// The words of one field of a catalogue entry, ready to be searched.
class SearchField {
 public:
  explicit SearchField(std::string_view text);
  // A query word matches a word of the field that begins with the query word's stem, or that has
  // the same stem. A word of one or two characters ("pk") must equal a whole word.
  bool matches(std::string_view query_word) const;

 private:
  std::vector<std::string> words_;
  std::vector<std::string> stems_;
};

// A field a search looks in and what a query word matching it adds to the fit.
struct WeightedField {
  const SearchField& field;
  double weight;
};
// How well an entry fits the query words: each word adds the weight of the first field (in the order
// given) it matches. Absent when some word matches none of them.
std::optional<double> words_fit(const std::vector<std::string>& words, std::initializer_list<WeightedField> fields);

}  // namespace devservice

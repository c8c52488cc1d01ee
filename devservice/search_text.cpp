/*
 * Turns text into folded words and decides whether query words match them. Both sides go through
 * the same folding and stemming: a SearchField prepares its words and stems once, and
 * query_words() prepares the phrase. words_fit() then asks the fields in turn about each query
 * word and adds up the weights.
 */
#include "search_text.h"

#include <glib.h>

#include <algorithm>
#include <memory>

#include "catalogue_words.h"

namespace devservice {
namespace {

using GText = std::unique_ptr<gchar, decltype(&g_free)>;

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A stem shorter than this says too little ("s" of "ss"), so the ending stays.
constexpr size_t kShortestStem = 3;

}  // namespace

std::string fold_text(std::string_view text) {
  // Invalid UTF-8 from a client becomes U+FFFD rather than breaking the search.
  const GText valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())), g_free);
  const GText folded(g_utf8_casefold(valid.get(), -1), g_free);
  // Decomposition splits "é" into "e" and a combining mark, which is what lets the loop below drop
  // the accent alone.
  const GText decomposed(g_utf8_normalize(folded.get(), -1, G_NORMALIZE_NFKD), g_free);
  std::string out;
  for (const gchar* p = decomposed.get(); *p != '\0'; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (g_unichar_ismark(c)) continue;
    // Six bytes is the most g_unichar_to_utf8() may write; it adds no terminator, so the returned
    // length is used.
    char bytes[6];
    out.append(bytes, static_cast<size_t>(g_unichar_to_utf8(c, bytes)));
  }
  return out;
}

std::vector<std::string> text_words(std::string_view text) {
  const std::string folded = fold_text(text);
  std::vector<std::string> words;
  std::string current;
  for (const gchar* p = folded.c_str(); *p != '\0'; p = g_utf8_next_char(p)) {
    const gchar* next = g_utf8_next_char(p);
    if (g_unichar_isalnum(g_utf8_get_char(p))) {
      current.append(p, static_cast<size_t>(next - p));
    } else if (!current.empty()) {
      words.push_back(std::move(current));
      // A moved-from string has no guaranteed content, so it is cleared before the next word is
      // built.
      current.clear();
    }
  }
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

// Removes at most one plural ending and then at most one verb ending, so "meetings" becomes
// "meeting" and then "meet". An ending stays when too little would remain: "sing" would leave one
// letter.
std::string word_stem(std::string_view word) {
  std::string stem(word);
  const auto strip = [&](std::string_view end, std::string_view put = {}) {
    if (!ends_with(stem, end) || stem.size() - end.size() + put.size() < kShortestStem) return false;
    stem.resize(stem.size() - end.size());
    stem.append(put);
    return true;
  };
  // Plurals first ("bakeries" -> "bakery", "classes" -> "class", "cooks" -> "cook"), then verb endings.
  const bool es_plural =
      ends_with(stem, "sses") || ends_with(stem, "xes") || ends_with(stem, "ches") || ends_with(stem, "shes");
  const bool s_plural = !ends_with(stem, "ss") && !ends_with(stem, "us") && !ends_with(stem, "is");
  // When this replacement is refused for length the plain plural is still tried: "ties" would
  // become "ty", so it loses only its "s" and gives "tie".
  if (!strip("ies", "y")) {
    if (es_plural) {
      strip("es");
    } else if (s_plural) {
      strip("s");
    }
  }
  if (!strip("ing")) strip("ed");
  return stem;
}

std::vector<std::string> query_words(std::string_view phrase) {
  std::vector<std::string> words;
  for (auto& word : text_words(phrase)) {
    // Filler is tested on the folded word before any stemming.
    if (!is_filler_word(word)) words.push_back(std::move(word));
  }
  return words;
}

// `stems_[i]` is the stem of `words_[i]`; matches() relies on the two lists staying in step.
SearchField::SearchField(std::string_view text) : words_(text_words(text)) {
  stems_.reserve(words_.size());
  for (const auto& word : words_) stems_.push_back(word_stem(word));
}

bool SearchField::matches(std::string_view query_word) const {
  if (query_word.size() <= 2) return std::find(words_.begin(), words_.end(), query_word) != words_.end();
  const std::string stem = word_stem(query_word);
  for (size_t i = 0; i < words_.size(); ++i) {
    // Both tests are needed. The stem "cook" finds "cookery" as a prefix, while "bakery" is no
    // prefix of "bakeries" and matches only through the equal stem.
    if (words_[i].starts_with(stem) || stems_[i] == stem) return true;
  }
  return false;
}

// With fields weighted 3 and 1, one word found in the first and another only in the second give 4.
// An empty word list gives 0, not an absent result.
std::optional<double> words_fit(const std::vector<std::string>& words, std::initializer_list<WeightedField> fields) {
  double fit = 0;
  for (const auto& word : words) {
    const auto match =
        std::find_if(fields.begin(), fields.end(), [&](const WeightedField& f) { return f.field.matches(word); });
    if (match == fields.end()) return std::nullopt;
    fit += match->weight;
  }
  return fit;
}

}  // namespace devservice

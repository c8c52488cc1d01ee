/*
 * Supplies fixed word lists and a seeded number generator for building catalogue entries. Each
 * list is a function-local static, built on first use and returned by reference, so callers share
 * one copy. Picker reduces a number by the list's size to get an index, so adding, removing or
 * moving an entry changes what a given seed produces.
 */
#include "catalogue_words.h"

#include <algorithm>
#include <array>

namespace devservice {

// Order matters beyond random picks: the channel catalogue walks this list by index to pair its 20
// countries with every niche.
const std::vector<Country>& catalogue_countries() {
  static const std::vector<Country> countries = {
      {"PK", "Pakistan"},     {"GB", "United Kingdom"}, {"US", "United States"}, {"AE", "United Arab Emirates"},
      {"SA", "Saudi Arabia"}, {"QA", "Qatar"},          {"KW", "Kuwait"},        {"OM", "Oman"},
      {"BH", "Bahrain"},      {"IN", "India"},          {"BD", "Bangladesh"},    {"CA", "Canada"},
      {"AU", "Australia"},    {"DE", "Germany"},        {"FR", "France"},        {"TR", "Turkey"},
      {"MY", "Malaysia"},     {"ID", "Indonesia"},      {"NG", "Nigeria"},       {"ZA", "South Africa"}};
  return countries;
}

const std::vector<std::string>& catalogue_niches() {
  static const std::vector<std::string> niches = {
      "home cooking",     "home baking", "street food", "fitness",      "yoga",      "travel",  "comedy", "fashion",
      "beauty",           "skincare",    "gaming",      "tech reviews", "education", "music",   "dance",  "pets",
      "personal finance", "parenting",   "diy crafts",  "cars",         "football",  "cricket", "books",  "gardening"};
  return niches;
}

const std::vector<std::string>& first_names() {
  static const std::vector<std::string> names = {
      "Ayesha", "Bilal", "Chloé",  "Daniyal", "Emma",  "Farah", "George", "Hina",  "Imran", "Jade",
      "Kamran", "Leila", "Mason",  "Nadia",   "Omar",  "Priya", "Quinn",  "Rafay", "Sara",  "Tariq",
      "Usman",  "Vera",  "Waleed", "Zoë",     "Yusuf", "Zara",  "Amir",   "Bella", "Chidi", "Deniz"};
  return names;
}

const std::vector<std::string>& last_names() {
  static const std::vector<std::string> names = {
      "Khan",   "Ahmed",  "Smith",  "Malik", "Brown",   "Hussain", "Taylor", "Qureshi", "Patel",    "Okafor",
      "Yilmaz", "Martin", "Müller", "Tan",   "Santoso", "Naidoo",  "Haddad", "Rahman",  "Chaudhry", "Evans"};
  return names;
}

// The comparison is exact, so words have to arrive in lower case: "tiktok" is a filler, "TikTok"
// is not.
bool is_filler_word(std::string_view word) {
  // The size must match the entry count; a larger one would add empty views, and an empty word
  // would then count as filler.
  static constexpr std::array<std::string_view, 26> kFillerWords = {
      "a",       "an",       "and",     "the",      "in",         "from",        "for",    "of",        "on",
      "with",    "who",      "creator", "creators", "influencer", "influencers", "tiktok", "tiktokers", "youtube",
      "channel", "channels", "people",  "accounts", "account",    "make",        "videos", "content"};
  return std::find(kFillerWords.begin(), kFillerWords.end(), word) != kFillerWords.end();
}

uint64_t Picker::next() {
  // splitmix64
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  // Unsigned arithmetic wraps modulo 2^64, so these products may overflow and still come out alike
  // on every platform.
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace devservice

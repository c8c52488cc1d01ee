#include "creators.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "catalogue_words.h"
#include "search_text.h"
#include "text/ascii_text.h"
#include "text_rules.h"

namespace devservice {
namespace {

std::string handle_part(const std::string& text) {
  std::string out;
  for (char c : fold_text(text)) {
    // The cast matters because isalnum is undefined for a negative char. Spaces and punctuation
    // are dropped, so a name of several words becomes one run.
    if (std::isalnum(static_cast<unsigned char>(c))) out.push_back(c);
  }
  return out;
}

double one_decimal(double value) { return std::round(value * 10.0) / 10.0; }

// How well one creator fits the phrase's words; absent when some word fits nothing about them.
std::optional<double> phrase_fit(const CreatorFields& fields, const std::vector<std::string>& words) {
  return words_fit(words, {{fields.niche, 14}, {fields.country, 6}, {fields.names, 9}});
}

}  // namespace

CreatorCatalogue::CreatorCatalogue() {
  // The draws below share this one picker, so adding, removing or reordering one changes the
  // creators generated after it.
  Picker picker(0x5155415231ULL);
  const auto& countries = catalogue_countries();
  const auto& niches = catalogue_niches();
  creators_.reserve(kSize);
  fields_.reserve(kSize);
  for (size_t i = 0; i < kSize; ++i) {
    Creator creator;
    const std::string& first = picker.pick(first_names());
    const std::string& last = picker.pick(last_names());
    const Country* country = &picker.pick(countries);
    creator.niche = picker.pick(niches);
    // Countries turn over fastest: with 10 countries, i = 23 gets country 3 and niche 2. Full
    // coverage needs no more than kSize pairs.
    if (i < countries.size() * niches.size()) {
      // The first creators cover every country and niche pair, so that every search a placeholder
      // suggests finds someone in every country.
      country = &countries[i % countries.size()];
      creator.niche = niches[i / countries.size()];
    }
    creator.id = "tt_" + std::to_string(100000 + i);
    creator.display_name = first;
    creator.display_name.append(" ").append(last);
    // The number repeats after 97 creators, so the id is the unique key and not the username.
    creator.username = handle_part(first) + "." + handle_part(creator.niche) + std::to_string(i % 97);
    creator.country_code = country->code;
    creator.country_name = country->name;
    // Follower counts spread evenly on a log scale from 1,000 to about 20 million.
    const double exponent = 3.0 + 4.3 * static_cast<double>(picker.below(10000)) / 10000.0;
    // A draw of 5000 gives an exponent of 5.15, which is about 141,000 followers.
    creator.followers = static_cast<int64_t>(std::pow(10.0, exponent));
    creator.likes = creator.followers * static_cast<int64_t>(3 + picker.below(40));
    // The second draw happens only above a million followers, so moving that threshold also shifts
    // the later draws.
    creator.verified = creator.followers > 1000000 && picker.below(3) != 0;
    creator.base_fit = 40.0 + static_cast<double>(picker.below(350)) / 10.0;
    // The fields must be built before the creator is moved away on the next step.
    fields_.push_back(CreatorFields{SearchField(creator.niche),
                                    SearchField(creator.country_name + " " + creator.country_code),
                                    SearchField(creator.username + " " + creator.display_name)});
    creators_.push_back(std::move(creator));
  }
}

CreatorSearch CreatorCatalogue::search(const CreatorQuery& query, size_t limit) const {
  CreatorSearch result;
  const std::string phrase = trim(query.phrase);
  result.direct_username = !phrase.empty() && phrase.front() == '@';

  std::vector<CreatorMatch> found;
  if (result.direct_username) {
    const std::string wanted = quarn::ascii_lowered(phrase.substr(1));
    for (const auto& creator : creators_) {
      if (creator.username == wanted) found.push_back({&creator, one_decimal(std::min(99.0, creator.base_fit + 30))});
    }
  } else {
    const std::vector<std::string> words = query_words(phrase);
    for (size_t i = 0; i < creators_.size(); ++i) {
      if (auto bonus = phrase_fit(fields_[i], words)) {
        const Creator& creator = creators_[i];
        found.push_back({&creator, one_decimal(std::min(99.0, creator.base_fit + *bonus))});
      }
    }
  }
  if (found.empty()) {
    result.empty_stage = "no_handles_found";
    result.warning = "No creators matched that search. Try a broader niche, or a username.";
    return result;
  }

  if (!query.countries.empty()) {
    std::erase_if(found, [&](const CreatorMatch& match) {
      return std::find(query.countries.begin(), query.countries.end(), match.creator->country_code) ==
             query.countries.end();
    });
    if (found.empty()) {
      result.empty_stage = "country_filtered";
      result.warning = "The country filter removed every match. Try another country or clear it.";
      return result;
    }
  }

  std::erase_if(found, [&](const CreatorMatch& match) {
    return (query.followers_min && match.creator->followers < *query.followers_min) ||
           (query.followers_max && match.creator->followers > *query.followers_max);
  });
  if (found.empty()) {
    result.empty_stage = "follower_filtered";
    result.warning = "The follower filter removed every match. Widen the follower range.";
    return result;
  }

  std::sort(found.begin(), found.end(), [](const CreatorMatch& a, const CreatorMatch& b) {
    if (a.fit != b.fit) return a.fit > b.fit;
    if (a.creator->followers != b.creator->followers) return a.creator->followers > b.creator->followers;
    return a.creator->id < b.creator->id;
  });
  if (found.size() > limit) found.resize(limit);
  result.matches = std::move(found);
  return result;
}

}  // namespace devservice

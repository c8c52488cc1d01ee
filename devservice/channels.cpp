/*
 * Generates a repeatable channel catalogue from a fixed seed and searches it. The constructor
 * fills channels_ and fields_ in step, so index i in one belongs to index i in the other. A search
 * filters by country, scores the prepared fields against the query words, sorts, and returns
 * pointers into channels_, which are good only as long as the catalogue lives. channel_json turns
 * a result into its reply form.
 */
#include "channels.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "catalogue_words.h"
#include "search_text.h"
#include "text/ascii_text.h"
#include "text_rules.h"

namespace devservice {
namespace {

// Holds 64 characters, matching below(64) in the constructor, so the closing null is never picked.
constexpr char kIdAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Raises the first letter and each one after a space: "street food" becomes "Street Food".
std::string title_case(const std::string& text) {
  std::string out = text;
  bool start = true;
  for (char& c : out) {
    if (start) c = quarn::ascii_upper(c);
    start = c == ' ';
  }
  return out;
}

std::string country_code_for(const std::string& text) {
  const std::string wanted = fold_text(trim(text));
  for (const auto& country : catalogue_countries()) {
    if (wanted == fold_text(country.code) || wanted == fold_text(country.name)) return country.code;
  }
  return "?" + wanted;  // matches no channel
}

}  // namespace

ChannelCatalogue::ChannelCatalogue() {
  Picker picker(0x59545542ULL);
  static const std::vector<std::string> styles = {"Kitchen", "Lab",    "Daily", "Studio",
                                                  "Journal", "Corner", "Club",  "Academy"};
  channels_.reserve(kSize);
  fields_.reserve(kSize);
  for (size_t i = 0; i < kSize; ++i) {
    Channel channel;
    const auto& countries = catalogue_countries();
    const auto& niches = catalogue_niches();
    // These draws happen even when the block below overrides them, so each channel uses up the
    // same number. Reordering the picks would change the generated data.
    const Country* country = &picker.pick(countries);
    const std::string& first = picker.pick(first_names());
    channel.niche = picker.pick(niches);
    // 20 countries and 24 niches make 480 pairs; i = 25 takes country 5, Qatar, and niche 1, home
    // baking. Later channels keep their random picks.
    if (i < countries.size() * niches.size()) {
      // The first channels cover every country and niche pair, like the creators.
      country = &countries[i % countries.size()];
      channel.niche = niches[i / countries.size()];
    }
    channel.channel_id = "UC";
    for (int k = 0; k < 22; ++k) channel.channel_id.push_back(kIdAlphabet[picker.below(64)]);
    channel.title = first + "'s " + title_case(channel.niche) + " " + picker.pick(styles);
    std::string handle;
    for (char c : fold_text(first + channel.niche)) {
      if (std::isalnum(static_cast<unsigned char>(c))) handle.push_back(c);
    }
    channel.custom_url = "@" + handle + std::to_string(i % 89);
    channel.country_code = country->code;
    channel.country_name = country->name;
    channel.description = "Weekly " + channel.niche + " videos from " + country->name + " with " + first +
                          ". New uploads every week, plus live sessions and community picks.";
    // The exponent runs from 3 to just under 7, which spreads sizes evenly by order of magnitude:
    // a draw of 2500 gives 4 and about 10,000 subscribers.
    const double exponent = 3.0 + 4.0 * static_cast<double>(picker.below(10000)) / 10000.0;
    channel.subscribers = static_cast<int64_t>(std::pow(10.0, exponent));
    // Built before the move below, which takes the channel's strings.
    fields_.push_back(ChannelFields{SearchField(channel.niche), SearchField(channel.title + " " + channel.custom_url),
                                    SearchField(channel.country_name + " " + channel.country_code)});
    channels_.push_back(std::move(channel));
  }
}

std::vector<const Channel*> ChannelCatalogue::search(const std::string& query, const std::string& country,
                                                     int limit) const {
  const std::vector<std::string> words = query_words(query);
  const std::string wanted_country = trim(country).empty() ? std::string{} : country_code_for(country);
  std::vector<std::pair<double, const Channel*>> scored;
  for (size_t i = 0; i < channels_.size(); ++i) {
    const Channel& channel = channels_[i];
    const ChannelFields& fields = fields_[i];
    if (!wanted_country.empty() && channel.country_code != wanted_country) continue;
    // A channel for which words_fit returns no value is left out. Niche, names and country are
    // passed with 3, 2 and 1.
    if (const auto fit = words_fit(words, {{fields.niche, 3}, {fields.names, 2}, {fields.country, 1}})) {
      scored.emplace_back(*fit, &channel);
    }
  }
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
    // Higher fit comes first, then more subscribers; the stable sort leaves remaining ties in
    // catalogue order.
    if (a.first != b.first) return a.first > b.first;
    return a.second->subscribers > b.second->subscribers;
  });
  std::vector<const Channel*> results;
  for (size_t i = 0; i < scored.size() && results.size() < static_cast<size_t>(limit); ++i) {
    results.push_back(scored[i].second);
  }
  return results;
}

Json channel_json(const Channel& channel) {
  return Json{
      {"channel_id", channel.channel_id}, {"channel_title", channel.title},
      {"custom_url", channel.custom_url}, {"subscriber_count", channel.subscribers},
      {"country", channel.country_code},  {"description", channel.description},
      {"niche", channel.niche},           {"profile_url", "https://www.youtube.com/channel/" + channel.channel_id}};
}

}  // namespace devservice

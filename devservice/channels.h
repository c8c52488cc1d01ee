#pragma once
// The generated YouTube channel catalogue and its search by topic and country.
#include <cstdint>
#include <string>
#include <vector>

#include "http_reply.h"
#include "search_text.h"

namespace devservice {

struct Channel {
  std::string channel_id;
  std::string title;
  std::string custom_url;
  std::string country_code;
  std::string country_name;
  std::string niche;
  std::string description;
  int64_t subscribers = 0;
};

// What a topic is matched against, kept ready beside each channel.
struct ChannelFields {
  SearchField niche;
  SearchField names;    // title and handle
  SearchField country;  // name and code
};

class ChannelCatalogue {
 public:
  static constexpr size_t kSize = 1500;
  // The most channels a discover answer holds, whatever it asks for, unless the service was told
  // otherwise (--result-limit).
  static constexpr int kDefaultMaxLimit = 50;

  ChannelCatalogue();
  // Best matches for the topic first; `country` is a code or a country name (any case), empty for any.
  std::vector<const Channel*> search(const std::string& query, const std::string& country, int limit) const;

 private:
  std::vector<Channel> channels_;
  std::vector<ChannelFields> fields_;  // one per channel, same order
};

// One entry of a discover answer's `results`.
Json channel_json(const Channel& channel);

}  // namespace devservice

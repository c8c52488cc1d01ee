#pragma once
// The generated TikTok creator catalogue and its search by phrase, country and follower range.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "search_text.h"

namespace devservice {

struct Creator {
  std::string id;
  std::string username;
  std::string display_name;
  std::string country_code;
  std::string country_name;
  std::string niche;
  int64_t followers = 0;
  int64_t likes = 0;
  bool verified = false;
  double base_fit = 0;  // how good a partner the creator is, before the phrase is considered
};

struct CreatorQuery {
  std::string phrase;
  std::vector<std::string> countries;  // upper-case codes; empty: any country
  std::optional<int64_t> followers_min;
  std::optional<int64_t> followers_max;
};

struct CreatorMatch {
  const Creator* creator = nullptr;
  double fit = 0;  // 0..100, one decimal
};

struct CreatorSearch {
  bool direct_username = false;       // the phrase was "@name"
  std::vector<CreatorMatch> matches;  // best fit first, at most the search's limit
  std::string empty_stage;            // why nothing matched: a stage word, or empty when something did
  std::string warning;                // the sentence for `empty_stage`
};

// What a phrase is matched against, kept ready beside each creator.
struct CreatorFields {
  SearchField niche;
  SearchField country;  // name and code
  SearchField names;    // username and display name
};

class CreatorCatalogue {
 public:
  static constexpr size_t kSize = 5000;
  // How many matches a search reports unless the service was told otherwise (--result-limit).
  static constexpr size_t kDefaultResultLimit = 30;

  CreatorCatalogue();
  const std::vector<Creator>& creators() const { return creators_; }
  CreatorSearch search(const CreatorQuery& query, size_t limit = kDefaultResultLimit) const;

 private:
  std::vector<Creator> creators_;
  std::vector<CreatorFields> fields_;  // one per creator, same order
};

}  // namespace devservice

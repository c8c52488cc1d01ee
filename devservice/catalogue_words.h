#pragma once
// Word lists the generated catalogues are built from, and a deterministic picker over them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace devservice {

struct Country {
  const char* code;
  const char* name;
};

const std::vector<Country>& catalogue_countries();
const std::vector<std::string>& catalogue_niches();
const std::vector<std::string>& first_names();
const std::vector<std::string>& last_names();
// Words a search phrase may carry that say nothing about whom to find ("creators", "in", ...).
bool is_filler_word(std::string_view word);

// A small, fully specified generator, so both catalogues are the same on every platform and run.
class Picker {
 public:
  explicit Picker(uint64_t seed) : state_(seed) {}
  uint64_t next();
  uint64_t below(uint64_t bound) { return next() % bound; }
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[below(items.size())];
  }

 private:
  uint64_t state_;
};

}  // namespace devservice

#pragma once
// `bench/run --quick` sets QUARN_BENCH_QUICK=1: each benchmark then runs once over small sizes, only
// to show that it still runs and prints its figures. Those figures are not comparable with a full
// run's.
#include <cstdlib>
#include <string_view>

namespace quarn::bench {

inline bool quick() {
  const char* value = std::getenv("QUARN_BENCH_QUICK");
  return value != nullptr && std::string_view(value) == "1";
}

// `full` in an ordinary run, `short_form` in a quick one.
template <typename T>
T pick(T full, T short_form) {
  return quick() ? short_form : full;
}

}  // namespace quarn::bench

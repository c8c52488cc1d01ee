#pragma once
// Paced work: a job moves through fixed phases of service time, and its progress grows with them.
#include <cstdint>
#include <string>
#include <vector>

namespace devservice {

struct Phase {
  std::string status;
  std::string stage;
  int64_t duration_ms = 0;
};

struct TimelinePoint {
  const Phase* phase = nullptr;  // the running phase; the last one once the time line has ended
  bool ended = false;
  int progress = 0;  // 0..99 while running, 100 once ended
};

TimelinePoint timeline_at(const std::vector<Phase>& phases, int64_t elapsed_ms);
int64_t timeline_length(const std::vector<Phase>& phases);

}  // namespace devservice

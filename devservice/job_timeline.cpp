/*
 * Turns elapsed time into a phase and a percentage by summing durations, keeping no state between
 * calls. The returned phase points into the caller's vector, which must outlive it.
 */
#include "job_timeline.h"

#include <algorithm>

namespace devservice {

int64_t timeline_length(const std::vector<Phase>& phases) {
  int64_t total = 0;
  for (const auto& phase : phases) total += phase.duration_ms;
  return total;
}

TimelinePoint timeline_at(const std::vector<Phase>& phases, int64_t elapsed_ms) {
  TimelinePoint point;
  if (phases.empty()) {
    point.ended = true;
    point.progress = 100;
    return point;
  }
  const int64_t total = timeline_length(phases);
  if (elapsed_ms >= total) {
    point.phase = &phases.back();
    point.ended = true;
    point.progress = 100;
    return point;
  }
  int64_t start = 0;
  for (const auto& phase : phases) {
    if (elapsed_ms < start + phase.duration_ms) {
      point.phase = &phase;
      break;
    }
    start += phase.duration_ms;
  }
  // With phases of 1000 and 3000 ms, 1500 ms falls in the second and gives 150000 / 4000 = 37.
  point.progress = std::clamp(static_cast<int>(std::max<int64_t>(elapsed_ms, 0) * 100 / total), 0, 99);
  return point;
}

}  // namespace devservice

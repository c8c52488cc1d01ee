/*
 * Finds the neighbouring step on a fixed zoom ladder, also for a level that lies between steps.
 */
#include "shell/zoom_levels.h"

#include <array>

namespace quarn::shell {

namespace {

constexpr std::array kZoomLevels{0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0};
// Absorbs rounding: zooming in from 0.669 gives 0.75, because 0.67 counts as the level already
// shown.
constexpr double kSameLevel = 0.005;

}  // namespace

double next_zoom_level(double level, int direction) {
  if (direction > 0) {
    for (double step : kZoomLevels) {
      if (step > level + kSameLevel) return step;
    }
    return kZoomLevels.back();
  }
  for (auto step = kZoomLevels.rbegin(); step != kZoomLevels.rend(); ++step) {
    if (*step < level - kSameLevel) return *step;
  }
  return kZoomLevels.front();
}

}  // namespace quarn::shell

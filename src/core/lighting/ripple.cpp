/*
 * Keeps the ripple's levels and colours in step with its pulse row. light brings set positions to
 * full level and decay fades every level along the ripple curve.
 */
#include "core/lighting/ripple.h"

#include <algorithm>

#include "core/lighting/led_animation_tables.h"

namespace zr::lighting {

void RippleState::reset() {
  row_.clear();
  levels_.fill(0);
  colours_.fill(0);
  stepCount_ = 0;
  // Setting position 0 gives a fresh ripple one pulse to travel.
  row_.set(0, true);
}

void RippleState::light(std::size_t limit, std::uint8_t colourPhase) {
  limit = std::min(limit, kPositions);
  for (std::size_t i = 0; i < limit; ++i) {
    if (!row_.at(i)) {
      continue;
    }
    // A colour is picked only when a pulse reaches a dark position; a lit one keeps its colour.
    // For example, phase 5 at position 3 gives colour 41.
    if (levels_[i] == 0) {
      colours_[i] =
          static_cast<std::uint8_t>((colourPhase + 12 * i) % LedAnimationTables::kWheelPeriod);
    }
    levels_[i] = 255;
  }
}

void RippleState::decay() {
  for (std::uint8_t& level : levels_) {
    level = fadeLevel(level, FadeStyle::Ripple);
  }
}

}  // namespace zr::lighting

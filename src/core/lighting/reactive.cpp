/*
 * Holds the decay curve that the key-reaction, music and ripple levels share, and the wrap-around
 * rotation of the pulse row.
 */
#include "core/lighting/reactive.h"

#include <algorithm>

namespace zr::lighting {

// The drop shrinks with the level, so bright pulses fade fast and dim ones linger. A ripple goes
// 255, 215, 175, 135, 95, 65, 35. No drop exceeds the lower bound of its band, so the result never
// wraps below 0 and 0 stays 0.
std::uint8_t fadeLevel(std::uint8_t level, FadeStyle style) {
  int drop = 0;
  const bool music = style == FadeStyle::Music;
  if (level >= 144) {
    drop = music ? 45 : 40;
  } else if (level >= 128) {
    drop = 40;
  } else if (level >= 112) {
    drop = music ? 35 : 30;
  } else if (level >= 96) {
    drop = 30;
  } else if (level >= 80) {
    drop = music ? 25 : 30;
  } else if (level >= 64) {
    drop = music ? 20 : 30;
  } else if (level >= 32) {
    drop = style == FadeStyle::Reaction ? 15 : 10;
  } else if (level >= 17) {
    drop = music ? 5 : 8;
  } else if (level >= 1) {
    drop = 1;
  }
  return static_cast<std::uint8_t>(level - drop);
}

void PulseRow::rotate(bool up, std::size_t count) {
  count = std::min(count, kSize);
  // Rotating fewer than 2 positions moves nothing. Positions from count upward stay where they
  // are.
  if (count < 2) {
    return;
  }
  if (up) {
    std::rotate(row_.begin(), row_.begin() + static_cast<std::ptrdiff_t>(count - 1),
                row_.begin() + static_cast<std::ptrdiff_t>(count));
  } else {
    std::rotate(row_.begin(), row_.begin() + 1, row_.begin() + static_cast<std::ptrdiff_t>(count));
  }
}

}  // namespace zr::lighting

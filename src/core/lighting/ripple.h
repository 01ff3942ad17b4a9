#pragma once
// State of the ripple effects: the 23-position pulse row, one pulse level per position and the
// wheel colour each position shows while its pulse is lit.

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/lighting/reactive.h"

namespace zr::lighting {

class RippleState {
 public:
  static constexpr std::size_t kPositions = PulseRow::kSize;

  // Clears every level and pattern position, then sets position 0.
  void reset();
  // Positions below `limit` whose pattern bit is set get level 255. A position that was dark
  // takes the colour phase + 12 per position; one still lit keeps the colour it shows.
  void light(std::size_t limit, std::uint8_t colourPhase);
  void rotate(bool up, std::size_t count) { row_.rotate(up, count); }
  void decay();
  // Counts ripple steps; true on every second one (for the variants that rotate every second step).
  bool secondStep() { return (++stepCount_ & 1U) == 0; }

  std::uint8_t level(std::size_t position) const {
    return position < kPositions ? levels_[position] : 0;
  }
  std::uint8_t colourIndex(std::size_t position) const {
    return position < kPositions ? colours_[position] : 0;
  }
  const PulseRow& row() const { return row_; }

 private:
  PulseRow row_;
  std::array<std::uint8_t, kPositions> levels_{};
  std::array<std::uint8_t, kPositions> colours_{};
  unsigned stepCount_ = 0;
};

}  // namespace zr::lighting

#pragma once
// Decay of the reactive levels and the 23-position pulse row the reactive effects share.

#include <array>
#include <cstddef>
#include <cstdint>

namespace zr::lighting {

// Decay styles: 0 (key reactions), 29 (music), anything else (ripples).
enum class FadeStyle : std::uint8_t { Reaction = 0, Music = 29, Ripple = 1 };

// One decay step of a level.
std::uint8_t fadeLevel(std::uint8_t level, FadeStyle style);

// The pulse row: 23 positions that rotate with wrap-around.
class PulseRow {
 public:
  static constexpr std::size_t kSize = 23;

  void clear() { row_.fill(0); }
  void set(std::size_t position, bool on) {
    if (position < kSize) {
      row_[position] = on ? 1 : 0;
    }
  }
  bool at(std::size_t position) const { return position < kSize && row_[position] != 0; }
  // Moves the first `count` positions one place up (the last wraps to 0) or down (position 0
  // wraps to the last); `count` is clamped to the row's size.
  void rotate(bool up, std::size_t count = kSize);

 private:
  std::array<std::uint8_t, kSize> row_{};
};

}  // namespace zr::lighting

#pragma once
// Device facts of the LED animations: colour wheel, breathing and wave curves, brightness
// levels, the four-colour list, step intervals and the mouse's LED groups. Every accessor that
// takes an index from a file or a device clamps it, so no table is read past its end.

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/lighting/led_colour.h"

namespace zr::lighting {

namespace tables_detail {

inline constexpr std::array<std::uint8_t, 32> kRisingRamp{
    1,  3,  5,  7,   10,  14,  18,  22,  26,  32,  38,  44,  50,  57,  65,  73,
    81, 89, 99, 109, 119, 129, 140, 152, 164, 176, 188, 200, 213, 227, 241, 255};
inline constexpr std::array<std::uint8_t, 32> kFallingRamp{
    248, 234, 220, 206, 194, 182, 170, 158, 146, 134, 124, 114, 104, 94, 85, 77,
    69,  61,  53,  47,  41,  35,  29,  24,  20,  16,  12,  8,   6,   4,  2,  0};
// First half of the breathing curve; the second half is the same values in reverse order.
inline constexpr std::array<std::uint8_t, 64> kBreathingRise{
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  12,  14,  16,  18,  20,
    22,  24,  27,  30,  33,  36,  39,  42,  45,  49,  53,  57,  61,  65,  69,  73,
    77,  81,  85,  89,  94,  99,  104, 109, 114, 119, 124, 129, 134, 140, 146, 152,
    158, 164, 170, 176, 182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255};

constexpr std::array<Rgb, 256> makeWheel() {
  std::array<Rgb, 256> wheel{};
  for (std::size_t i = 0; i < 256; ++i) {
    const std::size_t entry = i % 192;
    const std::size_t s = entry / 32;
    const std::uint8_t u = kRisingRamp[entry % 32];
    const std::uint8_t d = kFallingRamp[entry % 32];
    switch (s) {
      case 0:
        wheel[i] = Rgb{255, u, 0};
        break;
      case 1:
        wheel[i] = Rgb{d, 255, 0};
        break;
      case 2:
        wheel[i] = Rgb{0, 255, u};
        break;
      case 3:
        wheel[i] = Rgb{0, d, 255};
        break;
      case 4:
        wheel[i] = Rgb{u, 0, 255};
        break;
      default:
        wheel[i] = Rgb{255, 0, d};
        break;
    }
  }
  return wheel;
}

constexpr std::array<std::uint8_t, 128> makeBreathing() {
  std::array<std::uint8_t, 128> curve{};
  for (std::size_t i = 0; i < 64; ++i) {
    curve[i] = kBreathingRise[i];
    curve[127 - i] = kBreathingRise[i];
  }
  return curve;
}

constexpr std::array<std::uint8_t, 96> makeWave() {
  std::array<std::uint8_t, 96> curve{};
  for (std::size_t i = 0; i < 48; ++i) {
    curve[i] = kBreathingRise[16 + i];
    curve[95 - i] = kBreathingRise[16 + i];
  }
  return curve;
}

}  // namespace tables_detail

struct LedAnimationTables {
  // The colour wheel has 192 colours; 256 are stored, entries 192-255 repeating 0-63.
  static constexpr std::size_t kWheelPeriod = 192;
  static constexpr std::size_t kWheelStored = 256;
  static constexpr std::size_t kBreathingPeriod = 128;
  static constexpr std::size_t kWavePeriod = 96;
  static constexpr std::size_t kLevelCount = 5;  // brightness and speed levels 0-4

  static constexpr std::array<Rgb, kWheelStored> kColourWheel = tables_detail::makeWheel();
  static constexpr std::array<std::uint8_t, kBreathingPeriod> kBreathing =
      tables_detail::makeBreathing();
  static constexpr std::array<std::uint8_t, kWavePeriod> kWave = tables_detail::makeWave();
  static constexpr std::array<std::uint8_t, kLevelCount> kBrightnessLevels{0, 80, 135, 195, 255};
  static constexpr std::array<Rgb, 4> kFourColours{Rgb{0, 255, 180}, Rgb{0, 255, 0},
                                                   Rgb{255, 255, 255}, Rgb{255, 0, 0}};
  // Counts (system ticks) between two steps, by speed level 0-4.
  static constexpr std::array<std::uint8_t, kLevelCount> kStepIntervals{28, 23, 18, 13, 7};
  // Mouse LEDs lit together by the mouse's wave and ripple: 7 groups of up to 3 LEDs, -1 = none.
  static constexpr std::array<std::array<std::int8_t, 3>, 7> kMouseLedGroups{
      {{0, -1, 13}, {1, -1, 12}, {2, -1, 11}, {3, -1, 10}, {4, -1, 9}, {5, -1, 8}, {6, 14, 7}}};

  // Accessors: wheel entries wrap at the stored size; levels are clamped to 0-4.
  static constexpr Rgb wheel(std::size_t index) { return kColourWheel[index % kWheelStored]; }
  static constexpr std::uint8_t breathing(std::size_t index) {
    return kBreathing[index % kBreathingPeriod];
  }
  static constexpr std::uint8_t wave(std::size_t index) { return kWave[index % kWavePeriod]; }
  static constexpr std::uint8_t brightness(int level) {
    return kBrightnessLevels[clampLevel(level)];
  }
  static constexpr std::uint8_t stepInterval(int speed) {
    return kStepIntervals[clampLevel(speed)];
  }
  static constexpr Rgb fourColour(std::size_t index) { return kFourColours[index % 4]; }
  static constexpr std::size_t clampLevel(int level) {
    return level < 0 ? 0
                     : (level >= static_cast<int>(kLevelCount) ? kLevelCount - 1
                                                               : static_cast<std::size_t>(level));
  }
};

static_assert(tables_detail::kBreathingRise[63] == 255 && tables_detail::kBreathingRise[18] == 27);
static_assert(tables_detail::kRisingRamp[31] == 255 && tables_detail::kFallingRamp[31] == 0);

}  // namespace zr::lighting

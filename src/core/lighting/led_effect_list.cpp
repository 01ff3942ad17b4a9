/*
 * Keeps one record and one state per LED and, on each pass, overwrites the colour of every valid
 * LED that has both a record and a buffer slot, by the record's mode: 0 breathes, 1 holds a
 * colour, 2 flashes on a time period and 3 steps the wheel on a pass count; other modes leave the
 * LED alone. setRecords resets all state, reset() zeroes it in place, and moving() reports whether
 * any valid LED runs mode 0, 2 or 3.
 */
#include "core/lighting/led_effect_list.h"

#include <algorithm>

#include "core/lighting/effect_steps.h"
#include "core/lighting/led_animation_tables.h"

namespace zr::lighting {
namespace {

using T = LedAnimationTables;

std::uint8_t nextWheelIndex(std::uint8_t index) {
  // Wraps at the wheel's 192 colours, not the 256 stored, so index 191 goes back to 0.
  return static_cast<std::uint8_t>(index >= T::kWheelPeriod - 1 ? 0 : index + 1);
}

}  // namespace

void LedEffectList::setRecords(std::span<const LedEffectRecord> records) {
  records_.assign(records.begin(), records.end());
  state_.assign(records_.size(), LedState{});
}

void LedEffectList::reset() {
  std::fill(state_.begin(), state_.end(), LedState{});
}

bool LedEffectList::moving() const {
  return std::any_of(records_.begin(), records_.end(), [](const LedEffectRecord& r) {
    return r.valid && (r.mode == 0 || r.mode == 2 || r.mode == 3);
  });
}

bool LedEffectList::anyValid() const {
  return std::any_of(records_.begin(), records_.end(),
                     [](const LedEffectRecord& r) { return r.valid; });
}

void LedEffectList::pass(std::int64_t nowMs, std::span<LedColour> leds) {
  const std::size_t n = std::min(records_.size(), leds.size());
  for (std::size_t i = 0; i < n; ++i) {
    const LedEffectRecord& r = records_[i];
    if (!r.valid) {
      continue;
    }
    LedState& s = state_[i];
    const std::uint8_t bright = T::brightness(r.brightness);
    switch (r.mode) {
      case 0: {
        // The LED's own breathing phase runs over 256 values (the curve at phase / 2); each
        // overflow moves its colour one wheel entry on.
        const unsigned next = s.phase + static_cast<unsigned>(T::clampLevel(r.speed)) + 4;
        // Example: phase 250 at speed 2 gives 256, so the colour moves one entry on and the phase
        // wraps to 0.
        if (next > 0xFF) {
          s.colourIndex = nextWheelIndex(s.colourIndex);
        }
        s.phase = static_cast<std::uint8_t>(next & 0xFF);
        const Rgb colour = r.multicolour != 0 ? T::wheel(s.colourIndex) : r.colour;
        leds[i] = withBrightness(colour, scale8(T::breathing(s.phase >> 1), bright));
        break;
      }
      case 1:
        leds[i] = withBrightness(r.colour, bright);
        break;
      case 2:
        // The first pass always toggles, turning the LED on; later toggles wait a full flash
        // period since the last one.
        if (!s.toggled || nowMs - s.lastToggleMs >= flashPeriodMs(r.speed)) {
          s.toggled = true;
          s.on = !s.on;
          s.lastToggleMs = nowMs;
          // Multicolour moves the wheel only on each switch to on, so every flash shows the next
          // colour.
          if (s.on && r.multicolour != 0) {
            s.colourIndex = nextWheelIndex(s.colourIndex);
          }
        }
        leds[i] =
            s.on ? withBrightness(r.multicolour != 0 ? T::wheel(s.colourIndex) : r.colour, bright)
                 : LedColour{};
        break;
      case 3:
        // Speed 4 moves the colour every 7 passes, speed 0 every 28.
        if (++s.count >= T::stepInterval(r.speed)) {
          s.count = 0;
          s.colourIndex = nextWheelIndex(s.colourIndex);
        }
        leds[i] = withBrightness(T::wheel(s.colourIndex), bright);
        break;
      default:
        break;
    }
  }
}

}  // namespace zr::lighting

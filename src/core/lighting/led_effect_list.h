#pragma once
// Per-LED effects: each LED may carry its own record (breathing, static, flash or colour cycle)
// that is stepped on every pass and overrides the LED's colour.

#include <cstdint>
#include <span>
#include <vector>

#include "core/lighting/led_colour.h"
#include "core/lighting/light_settings.h"

namespace zr::lighting {

class LedEffectList {
 public:
  // Replaces the records and resets every LED's effect (allocates; not for the frame path).
  void setRecords(std::span<const LedEffectRecord> records);
  void reset();
  // True while some valid LED runs an effect that changes from pass to pass.
  bool moving() const;
  bool anyValid() const;

  void pass(std::int64_t nowMs, std::span<LedColour> leds);

 private:
  struct LedState {
    std::uint8_t phase = 0;
    std::uint8_t colourIndex = 0;
    bool on = false;
    bool toggled = false;
    std::int64_t lastToggleMs = 0;
    unsigned count = 0;
  };

  std::vector<LedEffectRecord> records_;
  std::vector<LedState> state_;
};

}  // namespace zr::lighting

#pragma once
// The shared effect steps (static, off, colour cycle, breathing, flash, their four-colour forms
// and a travelling wave) applied to a span of LEDs. Each moving step keeps its state in an
// EffectState so several players (a device's mode, a custom sequence entry) can use them.

#include <cstdint>
#include <span>

#include "core/lighting/led_colour.h"

namespace zr::lighting {

struct EffectState {
  std::uint8_t phase = 0;        // P
  std::uint8_t colourIndex = 0;  // C
  bool on = false;
  bool toggled = false;  // a flash has toggled at least once
  std::int64_t lastToggleMs = 0;

  void reset() { *this = EffectState{}; }
};

struct StepParams {
  std::uint8_t brightness = 255;  // the brightness table value, not the level
  std::uint8_t speed = 0;         // speed level; clamped where used
  bool forwards = true;
  bool multicolour = false;
  Rgb colour{};
};

void staticStep(const StepParams& p, std::span<LedColour> leds);
void offStep(std::span<LedColour> leds);
void colourCycleStep(EffectState& s, const StepParams& p, std::span<LedColour> leds);
void breathingStep(EffectState& s, const StepParams& p, std::span<LedColour> leds);
void breathingFourStep(EffectState& s, const StepParams& p, std::span<LedColour> leds);
// Flash toggles once at least interval(speed) x 200 ms have passed since the last toggle (the
// first call toggles at once, so a fresh flash starts lit).
void flashStep(EffectState& s, const StepParams& p, std::span<LedColour> leds, std::int64_t nowMs);
void flashFourStep(EffectState& s, const StepParams& p, std::span<LedColour> leds,
                   std::int64_t nowMs);
// A wave along the LEDs: with multicolour the wheel index advances by `colourStep` per LED,
// without it the fixed colour's brightness follows the wave curve with the same step.
void travellingWaveStep(EffectState& s, const StepParams& p, std::span<LedColour> leds,
                        unsigned colourStep);

// Milliseconds between two flash toggles at a speed level.
std::int64_t flashPeriodMs(int speed);

}  // namespace zr::lighting

/*
 * Every step writes one colour pattern over the whole span of LEDs. Moving steps advance the
 * EffectState they are handed and use the brightness value in StepParams as a scale. The phase
 * steps go through phaseStep with a table period and use p.forwards for direction. The flash steps
 * also use the pass time to decide when to toggle.
 */
#include "core/lighting/effect_steps.h"

#include "core/lighting/led_animation_tables.h"
#include "core/lighting/phase_step.h"

namespace zr::lighting {
namespace {

using T = LedAnimationTables;

void fill(std::span<LedColour> leds, LedColour c) {
  for (LedColour& led : leds) {
    led = c;
  }
}

template <typename NextColour>
void flashCommon(EffectState& s, const StepParams& p, std::int64_t nowMs, NextColour next) {
  // A fresh state toggles at once, whatever the time. next() runs on every toggle, both on and
  // off, so the colour moves on once per toggle pair.
  if (!s.toggled || nowMs - s.lastToggleMs >= flashPeriodMs(p.speed)) {
    s.toggled = true;
    s.on = !s.on;
    s.lastToggleMs = nowMs;
    next();
  }
}

}  // namespace

std::int64_t flashPeriodMs(int speed) {
  // An interval of 3 gives 600 ms between toggles.
  return std::int64_t{T::stepInterval(speed)} * 200;
}

void staticStep(const StepParams& p, std::span<LedColour> leds) {
  fill(leds, withBrightness(p.colour, p.brightness));
}

void offStep(std::span<LedColour> leds) {
  fill(leds, LedColour{});
}

void colourCycleStep(EffectState& s, const StepParams& p, std::span<LedColour> leds) {
  s.phase = phaseStep(p.forwards, T::kWheelPeriod, s.phase, 1);
  fill(leds, withBrightness(T::wheel(s.phase), p.brightness));
}

void breathingStep(EffectState& s, const StepParams& p, std::span<LedColour> leds) {
  s.phase = phaseStep(p.forwards, T::kBreathingPeriod, s.phase, 1);
  // The colour advances only when the phase returns to 0, that is once per full breath. It goes 0,
  // 16, …, 192; the step to 208 then wraps to 0, which makes 13 colours.
  if (s.phase == 0) {
    s.colourIndex = static_cast<std::uint8_t>(s.colourIndex + 16);
    if (s.colourIndex > 192) {
      s.colourIndex = 0;
    }
  }
  const Rgb colour = p.multicolour ? T::wheel(s.colourIndex) : p.colour;
  // The breathing curve value is scaled by the brightness, then applied to the colour.
  fill(leds, withBrightness(colour, scale8(T::breathing(s.phase), p.brightness)));
}

void breathingFourStep(EffectState& s, const StepParams& p, std::span<LedColour> leds) {
  s.phase = phaseStep(p.forwards, T::kBreathingPeriod, s.phase, 1);
  if (s.phase == 0) {
    // Cycles through the four fixed colours 0-3, one per breath.
    s.colourIndex = static_cast<std::uint8_t>((s.colourIndex + 1) % 4);
  }
  fill(leds,
       withBrightness(T::fourColour(s.colourIndex), scale8(T::breathing(s.phase), p.brightness)));
}

void flashStep(EffectState& s, const StepParams& p, std::span<LedColour> leds, std::int64_t nowMs) {
  flashCommon(s, p, nowMs, [&] {
    s.colourIndex = static_cast<std::uint8_t>(s.colourIndex + 16);
    // Here 192 itself wraps, so the flash uses the 12 colours 0-176.
    if (s.colourIndex >= 192) {
      s.colourIndex = 0;
    }
  });
  // While the flash is in its off half, every LED is dark, whatever the colour.
  if (!s.on) {
    offStep(leds);
    return;
  }
  fill(leds, withBrightness(p.multicolour ? T::wheel(s.colourIndex) : p.colour, p.brightness));
}

void flashFourStep(EffectState& s, const StepParams& p, std::span<LedColour> leds,
                   std::int64_t nowMs) {
  flashCommon(s, p, nowMs,
              [&] { s.colourIndex = static_cast<std::uint8_t>((s.colourIndex + 1) % 4); });
  if (!s.on) {
    offStep(leds);
    return;
  }
  fill(leds, withBrightness(T::fourColour(s.colourIndex), p.brightness));
}

void travellingWaveStep(EffectState& s, const StepParams& p, std::span<LedColour> leds,
                        unsigned colourStep) {
  if (p.multicolour) {
    // The phase moves the start of the rainbow. Each further LED sits colourStep wheel positions
    // on, wrapping at the wheel period.
    s.phase = phaseStep(p.forwards, T::kWheelPeriod, s.phase, 1);
    unsigned c = s.phase;
    for (LedColour& led : leds) {
      led = withBrightness(T::wheel(c), p.brightness);
      c = (c + colourStep) % T::kWheelPeriod;
    }
    return;
  }
  s.phase = phaseStep(p.forwards, T::kWavePeriod, s.phase, 1);
  unsigned w = s.phase;
  for (LedColour& led : leds) {
    // Without multicolour, the fixed colour stays and each LED's brightness is the wave value,
    // offset by colourStep per LED and scaled by the brightness.
    led = withBrightness(p.colour, scale8(p.brightness, T::wave(w)));
    w = (w + colourStep) % T::kWavePeriod;
  }
}

}  // namespace zr::lighting

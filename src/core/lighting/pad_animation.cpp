/*
 * Steps the pad and headset animation. step picks a routine from the settings' mode and writes
 * into the shared LED buffer. Modes outside the switch, kCustom and those from kFirstCustom up,
 * play the user's sequence. Wave and both ripples keep their position in the shared effect phase,
 * advanced by phaseStep so it stays inside the table's period. The ripples also keep a
 * RippleState, which is reset at construction and on each mode change.
 */
#include "core/lighting/pad_animation.h"

#include "core/lighting/led_animation_tables.h"
#include "core/lighting/phase_step.h"

namespace zr::lighting {
namespace {
using T = LedAnimationTables;

// An explicit count wins. A count of 0 picks 13 for a headset and 15 for any other kind.
std::size_t defaultCount(DeviceKind kind, std::size_t ledCount) {
  if (ledCount != 0) {
    return ledCount;
  }
  return kind == DeviceKind::Headset ? PadAnimation::kHeadsetLedCount : PadAnimation::kPadLedCount;
}
}  // namespace

PadAnimation::PadAnimation(DeviceKind kind, std::size_t ledCount)
    : LedAnimation(kind, defaultCount(kind, ledCount)) {
  ripple_.reset();
}

bool PadAnimation::customMode() const {
  return settings().mode == kCustom || settings().mode >= kFirstCustom;
}

unsigned PadAnimation::threshold() const {
  return T::stepInterval(settings().speed);
}

bool PadAnimation::paced() const {
  return customMode() && !sequence().empty();
}

bool PadAnimation::still() const {
  return settings().mode == kStatic || settings().mode == kOff || customMode();
}

// The pads' ripples start from a pattern with position 0 set, like the mouse's, so they show a
// travelling pulse.
void PadAnimation::onModeChange() {
  ripple_.reset();
}

void PadAnimation::step(std::int64_t nowMs) {
  const StepParams p = params();
  EffectState& s = effect();
  switch (settings().mode) {
    case kWave:
      waveStep();
      break;
    case kColourCycle:
      colourCycleStep(s, p, buffer());
      break;
    case kBreathing:
      breathingStep(s, p, buffer());
      break;
    case kStatic:
      staticStep(p, buffer());
      break;
    case kFlash:
      flashStep(s, p, buffer(), nowMs);
      break;
    case kRippleB:
      rippleStep(false);
      break;
    case kRippleA:
      rippleStep(true);
      break;
    case kOff:
      offStep(buffer());
      break;
    default:
      sequence().pass(nowMs, buffer());
      break;
  }
}

void PadAnimation::waveStep() {
  EffectState& s = effect();
  const LightSettings& ls = settings();
  std::span<LedColour> leds = buffer();
  if (ls.multi()) {
    // In multicolour, the phase moves one wheel step per pass and each LED sits 16 wheel steps
    // after the one before. For example, phase 10 gives the LEDs colours 11, 27, 43 and so on.
    s.phase = phaseStep(ls.forwards(), T::kWheelPeriod, s.phase, 1);
    unsigned c = s.phase + 1U;  // may be 192: the stored wheel repeats its start there
    for (LedColour& led : leds) {
      led = withBrightness(T::wheel(c), bright());
      c = (c + 16) % T::kWheelPeriod;
    }
    return;
  }
  // In a single colour, the wave phase moves 3 per pass and neighbouring LEDs are 10 apart in the
  // wave table. The colour's brightness, scaled by the wave value, therefore travels along the
  // strip.
  s.phase = phaseStep(ls.forwards(), T::kWavePeriod, s.phase, 3);
  unsigned w = s.phase;
  for (LedColour& led : leds) {
    led = withBrightness(ls.colour, scale8(bright(), T::wave(w)));
    w = (w + 10) % T::kWavePeriod;
  }
}

void PadAnimation::rippleStep(bool groupsOfTwo) {
  EffectState& s = effect();
  const LightSettings& ls = settings();
  std::span<LedColour> leds = buffer();
  s.phase = phaseStep(ls.forwards(), T::kWheelPeriod, s.phase, 1);
  // Every set pattern position is relit to 255 on each pass. Its colour index comes from the
  // current phase only when it was dark.
  ripple_.light(RippleState::kPositions, s.phase);
  if (groupsOfTwo) {
    // Ripple A drives 7 groups of two LEDs from the first 7 positions, so this loop writes LEDs 0
    // to 13. The led < leds.size() check stops a group at the buffer's end.
    for (std::size_t g = 0; g < 7; ++g) {
      const Rgb colour = ls.multi() ? T::wheel(ripple_.colourIndex(g)) : ls.colour;
      const LedColour c = withBrightness(colour, scale8(bright(), ripple_.level(g)));
      for (std::size_t led = 2 * g; led < 2 * g + 2 && led < leds.size(); ++led) {
        leds[led] = c;
      }
    }
  } else {
    // Ripple B maps position i to LED i. With 13 or 15 LEDs, every index stays below the 23
    // positions.
    for (std::size_t i = 0; i < leds.size(); ++i) {
      const Rgb colour = ls.multi() ? T::wheel(ripple_.colourIndex(i)) : ls.colour;
      leds[i] = withBrightness(colour, scale8(bright(), ripple_.level(i)));
    }
  }
  // The pattern moves on every second pass. A rotates only the first 8 positions, with up set when
  // not forwards. B rotates all 23, with up set when forwards.
  if (ripple_.secondStep()) {
    if (groupsOfTwo) {
      ripple_.rotate(!ls.forwards(), 8);
    } else {
      ripple_.rotate(ls.forwards(), RippleState::kPositions);
    }
  }
  // Decay runs after drawing, so a freshly lit position is shown at 255 for one pass before it
  // starts to fade.
  ripple_.decay();
}

}  // namespace zr::lighting

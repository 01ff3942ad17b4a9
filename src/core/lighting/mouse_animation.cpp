/*
 * Drives a mouse's LEDs through its built-in modes and its custom sequence. step dispatches on the
 * mode each pass, and most modes write colours to whole LED groups through setGroup. Effect state
 * such as phase, the ripple, and the per-LED key reactions persists between passes and is reset on
 * a mode change. startKeyReaction starts the reaction fade from outside the pass loop.
 */
#include "core/lighting/mouse_animation.h"

#include <algorithm>

#include "core/lighting/led_animation_tables.h"
#include "core/lighting/phase_step.h"

namespace zr::lighting {
namespace {
using T = LedAnimationTables;
}

MouseAnimation::MouseAnimation(std::size_t ledCount) : LedAnimation(DeviceKind::Mouse, ledCount) {
  ripple_.reset();
}

unsigned MouseAnimation::threshold() const {
  return T::stepInterval(settings().speed);
}

bool MouseAnimation::paced() const {
  // Only the custom modes (kFirstCustom and above) with at least one sequence entry are paced by
  // the sequence.
  return settings().mode >= kFirstCustom && !sequence().empty();
}

bool MouseAnimation::still() const {
  switch (settings().mode) {
    case kStatic:
    case kOff:
      return true;
    case kKeyReaction:
      // Key reaction is still only once every reaction has faded to level 0; the other built-in
      // modes keep moving.
      return std::all_of(reactions_.begin(), reactions_.end(),
                         [](const Reaction& r) { return r.level == 0; });
    default:
      return settings().mode >= kFirstCustom;  // reached only with an empty sequence
  }
}

void MouseAnimation::onModeChange() {
  ripple_.reset();
  // Resetting here means a new mode never starts from the previous mode's ripple or half-faded
  // reactions.
  reactions_.fill(Reaction{});
}

bool MouseAnimation::startKeyReaction() {
  if (settings().mode != kKeyReaction) {
    return false;
  }
  for (Reaction& r : reactions_) {
    r.rising = true;
    r.level = 255;
    // Every LED restarts at full level with its own random position on the colour wheel.
    r.colourIndex = static_cast<std::uint8_t>(random().next() % T::kWheelPeriod);
  }
  return true;
}

void MouseAnimation::setGroup(std::size_t group, LedColour colour) {
  std::span<LedColour> leds = buffer();
  for (std::int8_t led : T::kMouseLedGroups[group]) {
    // Group table entries may be negative or beyond this mouse's LED count; those are skipped.
    if (led >= 0 && static_cast<std::size_t>(led) < leds.size()) {
      leds[static_cast<std::size_t>(led)] = colour;
    }
  }
}

void MouseAnimation::step(std::int64_t nowMs) {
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
    case kRipple:
      rippleStep();
      break;
    case kKeyReaction:
      reactionStep();
      break;
    case kBreathingFour:
      breathingFourStep(s, p, buffer());
      break;
    case kFlashFour:
      flashFourStep(s, p, buffer(), nowMs);
      break;
    case kOff:
      offStep(buffer());
      break;
    default:
      // Every mode without its own case, meaning the custom modes, plays the sequence.
      sequence().pass(nowMs, buffer());
      break;
  }
}

void MouseAnimation::waveStep() {
  EffectState& s = effect();
  const LightSettings& ls = settings();
  if (ls.multi()) {
    s.phase = phaseStep(ls.forwards(), T::kWheelPeriod, s.phase, 1);
    // Each group sits 7 wheel positions after the previous one: at phase 0, groups get 1, 8, 15
    // and so on, modulo the period.
    unsigned c = (s.phase + 1U) % T::kWheelPeriod;
    for (std::size_t g = 0; g < T::kMouseLedGroups.size(); ++g) {
      setGroup(g, withBrightness(T::wheel(c), bright()));
      c = (c + 7) % T::kWheelPeriod;
    }
    return;
  }
  s.phase = phaseStep(ls.forwards(), T::kWavePeriod, s.phase, 1);
  unsigned w = (s.phase + 1U) % T::kWavePeriod;
  for (std::size_t g = 0; g < T::kMouseLedGroups.size(); ++g) {
    // The single colour keeps its hue, and only its brightness follows the wave curve, with the
    // same 7-position offset between groups.
    setGroup(g, withBrightness(ls.colour, scale8(bright(), T::wave(w))));
    w = (w + 7) % T::kWavePeriod;
  }
}

void MouseAnimation::rippleStep() {
  EffectState& s = effect();
  const LightSettings& ls = settings();
  s.phase = phaseStep(ls.forwards(), T::kWheelPeriod, s.phase, 1);
  ripple_.light(9, s.phase);
  for (std::size_t g = 0; g < T::kMouseLedGroups.size(); ++g) {
    const Rgb colour = ls.multi() ? T::wheel(ripple_.colourIndex(g)) : ls.colour;
    setGroup(g, withBrightness(colour, scale8(bright(), ripple_.level(g))));
  }
  // Rotates and decays after drawing, so the next pass shows the ripple moved on and dimmer.
  ripple_.rotate(ls.forwards(), RippleState::kPositions);
  ripple_.decay();
}

void MouseAnimation::reactionStep() {
  const LightSettings& ls = settings();
  std::span<LedColour> leds = buffer();
  const std::size_t n = std::min(leds.size(), reactions_.size());
  for (std::size_t i = 0; i < n; ++i) {
    Reaction& r = reactions_[i];
    if (r.rising) {
      // After startKeyReaction, level 255 clamps at once and stops rising; it then falls by 15 per
      // pass, reaching 0 after 17 passes.
      r.level = static_cast<std::uint8_t>(std::min(255, r.level + 15));
      if (r.level == 255) {
        r.rising = false;
      }
    } else {
      r.level = static_cast<std::uint8_t>(std::max(0, r.level - 15));
    }
    const Rgb colour = ls.multi() ? T::wheel(r.colourIndex) : ls.colour;
    // Only the first min(LED count, reaction count) LEDs are drawn.
    leds[i] = withBrightness(colour, scale8(bright(), r.level));
  }
}

}  // namespace zr::lighting

/*
 * Drives one device's frame loop: applySettings resets the phases on a mode change and flags a
 * redraw, pass() counts ticks and calls the subclass step when the count reaches threshold(), then
 * runs the per-LED effect list, and passesUntilChange() predicts from the same counter how long
 * the scheduler may wait.
 */
#include "core/lighting/led_animation.h"

#include <algorithm>

#include "core/lighting/led_animation_tables.h"

namespace zr::lighting {

LedAnimation::LedAnimation(DeviceKind kind, std::size_t ledCount) : kind_(kind), leds_(ledCount) {}

void LedAnimation::setLedColour(std::size_t index, std::uint32_t word) {
  if (index < leds_.size()) {
    leds_[index] = unpackLedColour(word);
  }
}

std::uint32_t LedAnimation::ledColour(std::size_t index) const {
  return index < leds_.size() ? packLedColour(leds_[index]) : 0;
}

void LedAnimation::fill(LedColour colour) {
  std::fill(leds_.begin(), leds_.end(), colour);
}

void LedAnimation::applySettings(const LightSettings& settings) {
  // The first call always counts as a new mode, so the default-constructed settings never skip the
  // reset.
  const bool newMode = firstSettings_ || settings.mode != settings_.mode;
  settings_ = settings;
  firstSettings_ = false;
  if (newMode) {
    effect_.reset();
    sequence_.reset();
    count_ = 0;
    onModeChange();
  }
  redraw_ = true;
}

void LedAnimation::setSequence(std::span<const SequenceStep> steps) {
  sequence_.setSteps(steps);
  redraw_ = true;
}

void LedAnimation::setEffectList(std::span<const LedEffectRecord> records) {
  effectList_.setRecords(records);
  redraw_ = true;
}

std::uint8_t LedAnimation::bright() const {
  return LedAnimationTables::brightness(settings_.brightness);
}

StepParams LedAnimation::params() const {
  return StepParams{bright(), settings_.speed, settings_.forwards(), settings_.multi(),
                    settings_.colour};
}

void LedAnimation::pass(std::int64_t nowMs) {
  ++count_;
  // Captured before it is cleared, so devices that apply the effect list only once still run it on
  // the redraw pass.
  const bool redrawn = redraw_;
  if (paced() || redraw_ || count_ >= threshold()) {
    step(nowMs);
    ++steps_;
    count_ = 0;
  }
  redraw_ = false;
  if (effectListEveryPass() || redrawn) {
    effectList_.pass(nowMs, leds_);
  }
}

std::uint32_t LedAnimation::passesUntilChange() const {
  if (redraw_ || paced() || (effectListEveryPass() && effectList_.moving())) {
    return 1;
  }
  if (still()) {
    return kIdle;
  }
  const unsigned t = threshold();
  // Example: threshold 7 after 3 counted passes leaves 4; a count already at or past the threshold
  // yields 1.
  return t > count_ ? t - count_ : 1;
}

}  // namespace zr::lighting

/*
 * Each pass first checks whether the current entry's time is up, then decides whether this pass
 * draws. A new entry always draws on its first pass and starts from a cleared effect state. After
 * that it draws once the pass count reaches the entry's speed interval.
 */
#include "core/lighting/custom_sequence.h"

#include "core/lighting/led_animation_tables.h"

namespace zr::lighting {

void CustomSequencePlayer::setSteps(std::span<const SequenceStep> steps) {
  steps_.assign(steps.begin(), steps.end());
  reset();
}

void CustomSequencePlayer::reset() {
  index_ = 0;
  // With started_ cleared, the next pass begins at entry 0 with a fresh start time.
  started_ = false;
  drawPending_ = false;
  count_ = 0;
  state_.reset();
}

void CustomSequencePlayer::startEntry(std::int64_t nowMs) {
  entryStartMs_ = nowMs;
  count_ = 0;
  drawPending_ = true;
  state_.reset();
}

void CustomSequencePlayer::pass(std::int64_t nowMs, std::span<LedColour> leds) {
  if (steps_.empty()) {
    offStep(leds);
    return;
  }
  if (!started_) {
    started_ = true;
    index_ = 0;
    startEntry(nowMs);
  } else if (nowMs - entryStartMs_ >= steps_[index_].durationMs) {
    index_ = (index_ + 1) % steps_.size();
    startEntry(nowMs);
  }
  const SequenceStep& entry = steps_[index_];
  ++count_;
  // count_ counts passes since the last draw. With an interval of 3, an entry draws on its first
  // pass and then on every third pass.
  if (!drawPending_ && count_ < LedAnimationTables::stepInterval(entry.speed)) {
    return;
  }
  count_ = 0;
  drawPending_ = false;
  const StepParams p{LedAnimationTables::brightness(entry.brightness), entry.speed,
                     entry.direction != 0, entry.multicolour != 0, entry.colour};
  // Kind 3 and any kind above 5 turn the LEDs off.
  switch (entry.kind) {
    case 0:
      breathingStep(state_, p, leds);
      break;
    case 1:
      staticStep(p, leds);
      break;
    case 2:
      flashStep(state_, p, leds, nowMs);
      break;
    case 4:
      travellingWaveStep(state_, p, leds, 12);
      break;
    case 5:
      colourCycleStep(state_, p, leds);
      break;
    default:
      offStep(leds);
      break;
  }
}

}  // namespace zr::lighting

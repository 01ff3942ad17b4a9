#pragma once
// Plays a device's custom light sequence entry by entry: each entry stays active for its
// duration, then the next follows (wrapping to the first). Within an entry the pass count is
// compared with the entry's speed threshold before each step.

#include <cstdint>
#include <span>
#include <vector>

#include "core/lighting/effect_steps.h"
#include "core/lighting/light_settings.h"

namespace zr::lighting {

class CustomSequencePlayer {
 public:
  // Replaces the sequence (allocates; call when lighting is applied, not per frame).
  void setSteps(std::span<const SequenceStep> steps);
  void reset();
  bool empty() const { return steps_.empty(); }
  std::size_t currentIndex() const { return index_; }

  // One pass; an empty sequence turns every LED off.
  void pass(std::int64_t nowMs, std::span<LedColour> leds);

 private:
  void startEntry(std::int64_t nowMs);

  std::vector<SequenceStep> steps_;
  std::size_t index_ = 0;
  bool started_ = false;
  bool drawPending_ = false;
  std::int64_t entryStartMs_ = 0;
  unsigned count_ = 0;
  EffectState state_;
};

}  // namespace zr::lighting

#pragma once
// One device's host-side LED animation: the LED colour buffer, the working lighting settings and
// the effect state. The scheduler calls pass() once per counted system tick; the device's mode
// step runs when the pass count reaches the mode's threshold (or on every pass for modes that
// pace themselves). A new light mode resets the phases, and the first pass after any change of
// settings redraws at once.

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "core/lighting/custom_sequence.h"
#include "core/lighting/effect_steps.h"
#include "core/lighting/led_colour.h"
#include "core/lighting/led_effect_list.h"
#include "core/lighting/light_settings.h"
#include "core/util/device_kind.h"

namespace zr::lighting {

// Small deterministic random source for the effects that light random keys or colours.
class EffectRandom {
 public:
  explicit EffectRandom(std::uint32_t seed = 0x2545F491U) : state_(seed == 0 ? 1 : seed) {}
  std::uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }

 private:
  std::uint32_t state_;
};

class LedAnimation {
 public:
  static constexpr std::uint32_t kIdle = std::numeric_limits<std::uint32_t>::max();

  LedAnimation(DeviceKind kind, std::size_t ledCount);
  virtual ~LedAnimation() = default;
  LedAnimation(const LedAnimation&) = delete;
  LedAnimation& operator=(const LedAnimation&) = delete;

  DeviceKind kind() const { return kind_; }
  std::size_t ledCount() const { return leds_.size(); }
  std::span<const LedColour> leds() const { return leds_; }
  // The per-LED colour input (32-bit word form); out-of-range indices change nothing.
  void setLedColour(std::size_t index, std::uint32_t word);
  // 0 for an index out of range.
  std::uint32_t ledColour(std::size_t index) const;
  void fill(LedColour colour);

  const LightSettings& settings() const { return settings_; }
  void applySettings(const LightSettings& settings);
  void setSequence(std::span<const SequenceStep> steps);
  void setEffectList(std::span<const LedEffectRecord> records);
  void seedRandom(std::uint32_t seed) { random_ = EffectRandom(seed); }
  // Makes the next pass draw the current mode again (after the buffer was written from outside).
  void requestRedraw() { redraw_ = true; }

  // One counted tick at time nowMs (milliseconds on the scheduler's clock).
  void pass(std::int64_t nowMs);
  // How many passes from now the buffer may change next (1 = the next pass), or kIdle when
  // nothing changes until the settings do or an outside event arrives.
  std::uint32_t passesUntilChange() const;
  // Number of mode steps run so far.
  std::uint64_t steps() const { return steps_; }

 protected:
  // Passes between two steps of the current mode; 0 and 1 both mean every pass.
  virtual unsigned threshold() const = 0;
  // Modes that pace themselves (custom sequence) run on every pass instead.
  virtual bool paced() const { return false; }
  virtual void step(std::int64_t nowMs) = 0;
  // True when another step of the current mode would draw the same frame.
  virtual bool still() const { return false; }
  // Mouse pad and headset step their per-LED effect list after every pass; the other devices
  // apply it once, on the pass that redraws after the lighting was applied.
  virtual bool effectListEveryPass() const { return false; }
  virtual void onModeChange() {}

  std::span<LedColour> buffer() { return leds_; }
  std::uint8_t bright() const;
  StepParams params() const;
  EffectState& effect() { return effect_; }
  const EffectState& effect() const { return effect_; }
  CustomSequencePlayer& sequence() { return sequence_; }
  const CustomSequencePlayer& sequence() const { return sequence_; }
  LedEffectList& effectList() { return effectList_; }
  const LedEffectList& effectList() const { return effectList_; }
  EffectRandom& random() { return random_; }

 private:
  DeviceKind kind_;
  std::vector<LedColour> leds_;
  LightSettings settings_;
  bool firstSettings_ = true;
  bool redraw_ = true;
  unsigned count_ = 0;
  std::uint64_t steps_ = 0;
  EffectState effect_;
  CustomSequencePlayer sequence_;
  LedEffectList effectList_;
  EffectRandom random_;
};

}  // namespace zr::lighting

#pragma once
// The host-side animation of the mouse pad (15 LEDs) and the headset (13 LEDs): their mode
// table, their wave, ripples A and B, and the per-LED effect list stepped after every pass.

#include "core/lighting/led_animation.h"
#include "core/lighting/ripple.h"

namespace zr::lighting {

class PadAnimation : public LedAnimation {
 public:
  static constexpr std::size_t kPadLedCount = 15;
  static constexpr std::size_t kHeadsetLedCount = 13;
  enum Mode : std::uint8_t {
    kWave = 0,
    kColourCycle = 1,
    kBreathing = 2,
    kStatic = 3,
    kFlash = 4,
    kCustom = 5,
    kRippleB = 6,
    kRippleA = 7,
    kOff = 8,
    kFirstCustom = 9,
  };

  // kind is MousePad or Headset; ledCount defaults to the kind's LED count when 0.
  explicit PadAnimation(DeviceKind kind, std::size_t ledCount = 0);

  const RippleState& ripple() const { return ripple_; }

 protected:
  unsigned threshold() const override;
  bool paced() const override;
  void step(std::int64_t nowMs) override;
  bool still() const override;
  void onModeChange() override;
  bool effectListEveryPass() const override { return true; }

 private:
  bool customMode() const;
  void waveStep();
  void rippleStep(bool groupsOfTwo);

  RippleState ripple_;
};

}  // namespace zr::lighting

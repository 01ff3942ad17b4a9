#pragma once
// The mouse's host-side animation (15 LEDs): its mode table, its wave over the 7 LED groups, the
// ripple and the key reaction started by the mouse's own reports.

#include <array>

#include "core/lighting/led_animation.h"
#include "core/lighting/ripple.h"

namespace zr::lighting {

class MouseAnimation : public LedAnimation {
 public:
  static constexpr std::size_t kLedCount = 15;
  // Light modes of the mouse.
  enum Mode : std::uint8_t {
    kWave = 0,
    kColourCycle = 1,
    kBreathing = 2,
    kStatic = 3,
    kFlash = 4,
    kRipple = 5,
    kKeyReaction = 6,
    kBreathingFour = 7,
    kFlashFour = 8,
    kOff = 9,
    kFirstCustom = 10,
  };

  explicit MouseAnimation(std::size_t ledCount = kLedCount);

  // A key press reported by the mouse: in the key-reaction mode every LED lights up with a
  // random wheel colour and then fades. Returns false (and changes nothing) in other modes.
  bool startKeyReaction();

  const RippleState& ripple() const { return ripple_; }

 protected:
  unsigned threshold() const override;
  bool paced() const override;
  void step(std::int64_t nowMs) override;
  bool still() const override;
  void onModeChange() override;

 private:
  void waveStep();
  void rippleStep();
  void reactionStep();
  void setGroup(std::size_t group, LedColour colour);

  struct Reaction {
    bool rising = false;
    std::uint8_t level = 0;
    std::uint8_t colourIndex = 0;
  };
  std::array<Reaction, kLedCount> reactions_{};
  RippleState ripple_;
};

}  // namespace zr::lighting

// The per-frame path of the scheduler allocates nothing: counted through the global allocation
// functions, on this thread only, while frames are stepped and rendered.

#include <gtest/gtest.h>

#include <vector>

#include "common/allocation_counter.h"
#include "core/lighting/keyboard_animation.h"
#include "core/lighting/lighting_scheduler.h"
#include "core/lighting/mouse_animation.h"
#include "core/lighting/pad_animation.h"

namespace zr::lighting {
namespace {

// The counter counts only allocations made on this thread between its construction and stop(). A
// vector of 64 ints must allocate, so this check shows the counter sees allocations at all;
// otherwise the zero expected below would prove nothing.
TEST(AllocationCounter, CountsTheAllocationsOfThisThread) {
  zr::testing::AllocationCounter counter;
  std::vector<int> values(64, 1);
  const std::size_t seen = counter.stop();
  EXPECT_EQ(values.size(), 64U);
  EXPECT_GE(seen, 1U);
}

// Keeps only a count and the first LED, so rendering here allocates nothing, unlike FakeSink,
// which copies every frame.
class CountingSink : public LightingSink {
 public:
  void renderLighting(std::span<const LedColour> leds) override {
    ++frames;
    last = leds.empty() ? LedColour{} : leds[0];
  }
  std::size_t frames = 0;
  LedColour last{};
};

TEST(FramePath, SteppingAndRenderingAllocateNothing) {
  ManualClock clock;
  LightingScheduler s(clock);
  CountingSink sinks[4];
  LightSettings wave;
  wave.mode = 0;
  wave.multicolour = 1;
  wave.speed = 4;
  auto m = std::make_unique<MouseAnimation>();
  m->applySettings(wave);
  auto pad = std::make_unique<PadAnimation>(DeviceKind::MousePad);
  pad->applySettings(wave);
  auto headset = std::make_unique<PadAnimation>(DeviceKind::Headset);
  headset->applySettings(wave);
  auto kb = std::make_unique<KeyboardAnimation>();
  LightSettings music = wave;
  music.mode = 29;
  kb->applySettings(music);
  s.addDevice(std::move(m), &sinks[0]);
  s.addDevice(std::move(pad), &sinks[1]);
  s.addDevice(std::move(headset), &sinks[2]);
  const auto keyboard = s.addDevice(std::move(kb), &sinks[3]);
  s.setSyncParameters(SyncParameters{SyncEffect::Breathing, 4, 4, 1, 1, Rgb{}});
  // Registration and the first frames run before the counter starts, so only the steady per-frame
  // path is measured.
  s.runDue();  // first frames

  std::array<std::int32_t, 25> spectrum{300, 900, 1500, 2000};
  zr::testing::AllocationCounter counter;
  for (int i = 0; i < 200; ++i) {
    // For i = 0 to 4 this gives 300, 700, 1100, 1500 and 1900, then repeats.
    spectrum[0] = 300 + 400 * (i % 5);  // the music moves, so the keyboard's frames change
    s.updateAs<KeyboardAnimation>(keyboard,
                                  [&](KeyboardAnimation& k) { k.audioSpectrum(spectrum); });
    clock.advance(LightingScheduler::kTick);
    s.runDue();
  }
  const std::size_t allocations = counter.stop();
  EXPECT_EQ(allocations, 0U);
  for (const auto& sink : sinks) {
    // Over 2 or more frames per device, 200 ticks shows frames were really rendered while
    // counting, so the zero above covers real work.
    EXPECT_GT(sink.frames, 20U);
  }
}

}  // namespace
}  // namespace zr::lighting

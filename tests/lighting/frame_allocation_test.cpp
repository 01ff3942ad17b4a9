// The per-frame path of the scheduler allocates nothing: counted through the global allocation
// functions, on this thread only, while frames are stepped and rendered.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "core/lighting/keyboard_animation.h"
#include "core/lighting/lighting_scheduler.h"
#include "core/lighting/mouse_animation.h"
#include "core/lighting/pad_animation.h"

// The replaced operators pair malloc with free; the compiler cannot see that across inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
thread_local bool tCounting = false;
thread_local std::size_t tAllocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (tCounting) {
    ++tAllocations;
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace zr::lighting {
namespace {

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
  s.runDue();  // first frames

  const std::array<std::int32_t, 25> spectrum{300, 900, 1500, 2000};
  tCounting = true;
  for (int i = 0; i < 200; ++i) {
    s.updateAs<KeyboardAnimation>(keyboard,
                                  [&](KeyboardAnimation& k) { k.audioSpectrum(spectrum); });
    clock.advance(LightingScheduler::kTick);
    s.runDue();
  }
  tCounting = false;
  EXPECT_EQ(tAllocations, 0U);
  for (const auto& sink : sinks) {
    EXPECT_GT(sink.frames, 20U);
  }
}

}  // namespace
}  // namespace zr::lighting

// The per-frame path from the scheduler through the sinks and the models' renderLighting to the
// simulated products allocates nothing on the scheduler's thread (here: the test's thread),
// counted through the global allocation functions.

#include "common/allocation_counter.h"
#include "devices_lighting/lighting_fixture.h"

namespace zr::devices::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(LightingWiring, FramesToTheDevicesAllocateNothing) {
  CTarvixUSBDevice& keyboard = open(sim::SimProduct::Keyboard);
  CTarvixUSBDevice& mouse = open(sim::SimProduct::Mouse);
  CTarvixUSBDevice& headset = open(sim::SimProduct::Headset);
  for (CTarvixUSBDevice* m : {&keyboard, &mouse, &headset}) {
    ASSERT_TRUE(driver_->attach(*m));
  }
  setLight(keyboard, 29, 4);
  setLight(mouse, 0, 4);    // wave
  setLight(headset, 2, 4);  // breathing
  run(100ms);               // first frames
  const auto keyboardId = driver_->idOf(keyboard);
  const std::array<std::int32_t, 25> spectrum{300, 900, 1500, 2000, 100, 1800};
  const auto before = driver_->frameStats(keyboard).sent + driver_->frameStats(mouse).sent +
                      driver_->frameStats(headset).sent;

  zr::testing::AllocationCounter counter;
  for (int i = 0; i < 200; ++i) {
    scheduler_.updateAs<lighting::KeyboardAnimation>(
        keyboardId, [&](lighting::KeyboardAnimation& k) { k.audioSpectrum(spectrum); });
    clock_.advance(5ms);
    scheduler_.runDue();
  }
  const std::size_t allocations = counter.stop();

  EXPECT_EQ(allocations, 0U);
  const auto after = driver_->frameStats(keyboard).sent + driver_->frameStats(mouse).sent +
                     driver_->frameStats(headset).sent;
  EXPECT_GT(after - before, 30U);
  EXPECT_GT(framesOf(device(0)), 5);
  EXPECT_EQ(driver_->frameStats(keyboard).failed + driver_->frameStats(headset).failed, 0U);
}

}  // namespace
}  // namespace zr::devices::testing

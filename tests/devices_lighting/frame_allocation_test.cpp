// The per-frame path from the scheduler through the sinks and the models' renderLighting to the
// simulated products allocates nothing on the scheduler's thread (here: the test's thread),
// counted through the global allocation functions.

#include <cstdlib>
#include <new>

#include "devices_lighting/lighting_fixture.h"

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
void* operator new[](std::size_t size) {
  return operator new(size);
}
// Every form that pairs with the replaced deletes is replaced too (a sanitizer checks pairs).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (tCounting) {
    ++tAllocations;
  }
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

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

  tCounting = true;
  for (int i = 0; i < 200; ++i) {
    scheduler_.updateAs<lighting::KeyboardAnimation>(
        keyboardId, [&](lighting::KeyboardAnimation& k) { k.audioSpectrum(spectrum); });
    clock_.advance(5ms);
    scheduler_.runDue();
  }
  tCounting = false;

  EXPECT_EQ(tAllocations, 0U);
  const auto after = driver_->frameStats(keyboard).sent + driver_->frameStats(mouse).sent +
                     driver_->frameStats(headset).sent;
  EXPECT_GT(after - before, 30U);
  EXPECT_GT(framesOf(device(0)), 5);
  EXPECT_EQ(driver_->frameStats(keyboard).failed + driver_->frameStats(headset).failed, 0U);
}

}  // namespace
}  // namespace zr::devices::testing

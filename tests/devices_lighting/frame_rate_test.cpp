// Frames of the device models on the lighting scheduler, counted in what the simulated products
// received: an unchanged frame only at the keep-alive rate, a changing effect at every step, the
// receiver's longer interval with nothing sent through it, the back-off after a failed frame,
// and no frames after a detach.

#include <algorithm>

#include "devices_lighting/lighting_fixture.h"

namespace zr::devices::testing {
namespace {

using namespace std::chrono_literals;
using lighting::LightingScheduler;
using sim::SimProduct;

struct Case {
  const char* name;
  SimProduct product;
  uint8_t mode;
};

class KeepAlive : public LightingWiring, public ::testing::WithParamInterface<Case> {};

// Keyboard mode 30 without sound draws one unchanging frame; 3 is the static mode of the mouse
// and the headset.
TEST_P(KeepAlive, AStaticEffectIsRepeatedOnlyAtTheKeepAliveRate) {
  CTarvixUSBDevice& model = open(GetParam().product);
  ASSERT_TRUE(driver_->attach(model));
  setLight(model, GetParam().mode);
  run(50ms);
  device(0).clearPacketLog();
  const int before = deviceFrames(device(0));
  run(2000ms);
  const int frames = deviceFrames(device(0)) - before;
  // 10 a second; at most one more for where the window starts.
  EXPECT_GE(frames, 2 * lighting::kKeepAliveFramesPerSecond - 1);
  EXPECT_LE(frames, 2 * lighting::kKeepAliveFramesPerSecond + 1);
}

INSTANTIATE_TEST_SUITE_P(Devices, KeepAlive,
                         ::testing::Values(Case{"keyboard", SimProduct::Keyboard, 30},
                                           Case{"mouse", SimProduct::Mouse, 3},
                                           Case{"headset", SimProduct::Headset, 3}),
                         [](const auto& p) { return std::string(p.param.name); });

class Breathing : public LightingWiring, public ::testing::WithParamInterface<Case> {};

// Breathing at speed 4 steps every 7 ticks (109.4 ms); every step changes the frame, and the
// 5 ms bound of the cable lets each one through at once.
TEST_P(Breathing, EveryStepOfAChangingEffectIsSent) {
  CTarvixUSBDevice& model = open(GetParam().product);
  ASSERT_TRUE(driver_->attach(model));
  setLight(model, GetParam().mode, 4);
  run(50ms);
  const int before = deviceFrames(device(0));
  run(2000ms);
  const int frames = deviceFrames(device(0)) - before;
  const int steps = static_cast<int>(2000.0 / (7 * 15.625));  // 18
  EXPECT_GE(frames, steps - 1);
  // Between two steps at most one keep-alive fits (100 ms < 109.4 ms).
  EXPECT_LE(frames, 2 * steps + 2);
  EXPECT_EQ(driver_->frameStats(model).failed, 0U);
}

INSTANTIATE_TEST_SUITE_P(Devices, Breathing,
                         ::testing::Values(Case{"mouse", SimProduct::Mouse, 2},
                                           Case{"headset", SimProduct::Headset, 2}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(LightingWiring, ThroughTheReceiverFramesComeEveryHalfSecondAndNothingIsSent) {
  CTarvixUSBDevice& keyboard = open(SimProduct::KeyboardReceiver);
  CTarvixUSBDevice& mouse = open(SimProduct::MouseReceiver);
  ASSERT_TRUE(driver_->attach(keyboard));
  ASSERT_TRUE(driver_->attach(mouse));
  setLight(keyboard, 29);
  setLight(mouse, 0, 4);  // the wave changes on every step
  run(50ms);
  const auto keyboardBefore = driver_->frameStats(keyboard).rendered;
  const auto mouseBefore = driver_->frameStats(mouse).rendered;
  const std::array<std::int32_t, 25> loud{2000, 1500, 900, 2000, 300, 1200};
  for (int i = 0; i < 20; ++i) {
    scheduler_.updateAs<lighting::KeyboardAnimation>(
        driver_->idOf(keyboard), [&](lighting::KeyboardAnimation& k) { k.audioSpectrum(loud); });
    run(100ms);
  }
  // Two seconds at one frame per 500 ms.
  EXPECT_LE(driver_->frameStats(mouse).rendered - mouseBefore, 5U);
  EXPECT_GE(driver_->frameStats(mouse).rendered - mouseBefore, 3U);
  EXPECT_LE(driver_->frameStats(keyboard).rendered - keyboardBefore, 5U);
  EXPECT_EQ(framesOf(device(0)), 0);
  EXPECT_EQ(framesOf(device(1)), 0);
}

TEST_F(LightingWiring, AFailedFrameHoldsThatDeviceBackFor200msOnly) {
  CTarvixUSBDevice& keyboard = open(SimProduct::Keyboard);
  CTarvixUSBDevice& headset = open(SimProduct::Headset);
  ASSERT_TRUE(driver_->attach(keyboard));
  ASSERT_TRUE(driver_->attach(headset));
  setLight(keyboard, 30);
  setLight(headset, 3);
  run(50ms);
  device(0).updateFaults([](sim::FaultKnobs& f) { f.statusOverrideReplies = 1; });
  const int keyboardBefore = framesOf(device(0));
  const int headsetBefore = headsetFramesOf(device(1));
  for (int i = 0; i < 40 && driver_->frameStats(keyboard).failed == 0; ++i) {
    run(5ms);  // until the next keep-alive, which fails
  }
  ASSERT_EQ(driver_->frameStats(keyboard).failed, 1U);
  const int afterFailure = framesOf(device(0));
  EXPECT_EQ(afterFailure, keyboardBefore + 1);
  run(150ms);  // within the back-off: nothing goes out
  EXPECT_EQ(framesOf(device(0)), afterFailure);
  EXPECT_GE(driver_->frameStats(keyboard).held, 1U);
  run(200ms);  // after it: frames again
  EXPECT_GT(framesOf(device(0)), afterFailure);
  // The headset's frames went on meanwhile.
  EXPECT_GE(headsetFramesOf(device(1)) - headsetBefore, 4);
}

TEST_F(LightingWiring, DetachStopsTheFrames) {
  CTarvixUSBDevice& headset = open(SimProduct::Headset);
  ASSERT_TRUE(driver_->attach(headset));
  setLight(headset, 2, 4);
  run(300ms);
  ASSERT_GT(headsetFramesOf(device(0)), 0);
  driver_->detach(headset);
  EXPECT_FALSE(driver_->registered(headset));
  const int frames = headsetFramesOf(device(0));
  run(500ms);
  EXPECT_EQ(headsetFramesOf(device(0)), frames);
}

TEST_F(LightingWiring, TheMousePadOnlyShowsItsAnimation) {
  CTarvixUSBDevice& pad = open(SimProduct::Pad);
  ASSERT_TRUE(driver_->attach(pad));
  setLight(pad, 2, 4);
  device(0).clearPacketLog();
  run(500ms);
  EXPECT_TRUE(device(0).commandRequests().empty());
  // The LED buffer (what its page shows) follows the animation.
  const auto leds = scheduler_.ledsOf(driver_->idOf(pad));
  ASSERT_FALSE(leds.empty());
  EXPECT_EQ(pad.ledColour(0), lighting::packLedColour(leds[0]));
}

TEST_F(LightingWiring, AClosedLinkOrLightingHandedOverStopsStepping) {
  CTarvixUSBDevice& mouse = open(SimProduct::Mouse);
  ASSERT_TRUE(driver_->attach(mouse));
  setLight(mouse, 2, 4);
  run(300ms);
  driver_->setHostLighting(mouse, 0);
  const int frames = framesOf(device(0));
  const auto steps = scheduler_.stats().passes;
  run(500ms);
  EXPECT_EQ(framesOf(device(0)), frames);
  EXPECT_EQ(scheduler_.stats().passes, steps);
  driver_->setHostLighting(mouse, 1);
  run(300ms);
  EXPECT_GT(framesOf(device(0)), frames);
  // A link closed behind the driver's back is noticed at the next frame.
  mouse.commandLink().closeDevices();
  run(300ms);
  const auto passes = scheduler_.stats().passes;
  run(300ms);
  EXPECT_EQ(scheduler_.stats().passes, passes);
}

TEST_F(LightingWiring, TheMouseKeyReactionLightsTheAnimation) {
  CTarvixUSBDevice& mouse = open(SimProduct::Mouse);
  ASSERT_TRUE(driver_->attach(mouse));
  setLight(mouse, 6);
  run(100ms);
  const auto dark = scheduler_.ledsOf(driver_->idOf(mouse));
  ASSERT_TRUE(std::all_of(dark.begin(), dark.end(),
                          [](const lighting::LedColour& c) { return c.brightness == 0; }));
  mouse.startReactiveResponse();  // what a 1027 sync code runs
  run(300ms);                     // one step at speed 2
  const auto lit = scheduler_.ledsOf(driver_->idOf(mouse));
  EXPECT_TRUE(std::any_of(lit.begin(), lit.end(),
                          [](const lighting::LedColour& c) { return c.brightness > 0; }));
}

}  // namespace
}  // namespace zr::devices::testing

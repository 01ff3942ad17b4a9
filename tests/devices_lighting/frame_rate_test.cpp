// Frames of the device models on the lighting scheduler, counted in what the simulated products
// received: an unchanged frame only once per keep-alive period, a changing effect at every step,
// none for an effect the device runs itself, the receiver's longer interval with nothing sent
// through it, the back-off after a failed frame, and no frames after a detach.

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
TEST_P(KeepAlive, AnUnchangedFrameIsNotSentAgainWithinTheKeepAlivePeriod) {
  CTarvixUSBDevice& model = open(GetParam().product);
  ASSERT_TRUE(driver_->attach(model));
  setLight(model, GetParam().mode);
  run(50ms);
  device(0).clearPacketLog();
  const int before = deviceFrames(device(0));
  std::vector<lighting::Clock::TimePoint> sentAt;
  auto sent = driver_->frameStats(model).sent;
  for (int i = 0; i < 400; ++i) {  // two seconds
    run(5ms);
    if (driver_->frameStats(model).sent != sent) {
      sent = driver_->frameStats(model).sent;
      sentAt.push_back(clock_.now());
    }
  }
  const int frames = deviceFrames(device(0)) - before;
  const int periods = static_cast<int>(2s / lighting::kKeepAlivePeriod);
  // One per period; at most one more for where the window starts. Each reached the device.
  EXPECT_GE(frames, periods - 1);
  EXPECT_LE(frames, periods + 1);
  EXPECT_EQ(frames, static_cast<int>(sentAt.size()));
  for (std::size_t i = 1; i < sentAt.size(); ++i) {
    EXPECT_GE(sentAt[i] - sentAt[i - 1], lighting::kKeepAlivePeriod);
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, KeepAlive,
                         ::testing::Values(Case{"keyboard", SimProduct::Keyboard, 30},
                                           Case{"mouse", SimProduct::Mouse, 3},
                                           Case{"headset", SimProduct::Headset, 3}),
                         [](const auto& p) { return std::string(p.param.name); });

class Breathing : public LightingWiring, public ::testing::WithParamInterface<Case> {};

// Breathing at speed 4 steps every 7 ticks (109.4 ms); every step changes the frame, and the
// 5 ms bound of the cable lets each one through at once. No keep-alive fits between two steps.
// (The headset takes only the reports that changed: its frames are counted as sent.)
TEST_P(Breathing, EveryStepOfAChangingEffectIsSent) {
  CTarvixUSBDevice& model = open(GetParam().product);
  ASSERT_TRUE(driver_->attach(model));
  setLight(model, GetParam().mode, 4);
  run(50ms);
  const bool headset = GetParam().product == SimProduct::Headset;
  const auto sentBefore = driver_->frameStats(model).sent;
  const int before = headset ? headsetReportsOf(device(0)) : deviceFrames(device(0));
  run(2000ms);
  const int frames = static_cast<int>(driver_->frameStats(model).sent - sentBefore);
  const int steps = static_cast<int>(2000.0 / (7 * 15.625));  // 18
  EXPECT_GE(frames, steps - 1);
  EXPECT_LE(frames, steps + 1);
  if (headset) {
    const int reports = headsetReportsOf(device(0)) - before;
    EXPECT_GE(reports, frames);  // at least one changed report per frame
    EXPECT_LE(reports, 12 * frames);
  } else {
    EXPECT_EQ(deviceFrames(device(0)) - before, frames);
  }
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
  // Nothing reaches the devices: their frames feed the previews on screen.
  driver_->showPreview(keyboard, true);
  driver_->showPreview(mouse, true);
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
  CTarvixUSBDevice& mouse = open(SimProduct::Mouse);
  CTarvixUSBDevice& headset = open(SimProduct::Headset);
  ASSERT_TRUE(driver_->attach(mouse));
  ASSERT_TRUE(driver_->attach(headset));
  // Both breathe at speed 4: a changed frame every 109 ms.
  setLight(mouse, 2, 4);
  setLight(headset, 2, 4);
  run(50ms);
  device(0).updateFaults([](sim::FaultKnobs& f) { f.statusOverrideReplies = 1; });
  const int mouseBefore = framesOf(device(0));
  const auto headsetBefore = driver_->frameStats(headset).sent;
  for (int i = 0; i < 40 && driver_->frameStats(mouse).failed == 0; ++i) {
    run(5ms);  // until the next frame, which fails
  }
  ASSERT_EQ(driver_->frameStats(mouse).failed, 1U);
  const int afterFailure = framesOf(device(0));
  EXPECT_EQ(afterFailure, mouseBefore + 1);
  run(150ms);  // within the back-off: nothing goes out
  EXPECT_EQ(framesOf(device(0)), afterFailure);
  EXPECT_GE(driver_->frameStats(mouse).held, 1U);
  run(200ms);  // after it: frames again
  EXPECT_GT(framesOf(device(0)), afterFailure);
  // The headset's frames went on meanwhile.
  EXPECT_GE(driver_->frameStats(headset).sent - headsetBefore, 3U);
  EXPECT_EQ(driver_->frameStats(headset).failed, 0U);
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

class DeviceRunEffect : public LightingWiring, public ::testing::WithParamInterface<Case> {};

// The keyboard outside its streamed modes and the mouse pad always run their effects
// themselves: no frame goes to them, whether a preview is shown or not. The host animates the
// effect only for a preview on screen; its LED buffer (what the page shows) then follows it.
TEST_P(DeviceRunEffect, GetsNoFramesAndIsAnimatedOnlyForAShownPreview) {
  CTarvixUSBDevice& model = open(GetParam().product);
  ASSERT_TRUE(driver_->attach(model));
  setLight(model, GetParam().mode, 4);
  run(50ms);
  device(0).clearPacketLog();
  const auto passes = scheduler_.stats().passes;
  run(1000ms);
  EXPECT_EQ(scheduler_.stats().passes, passes);  // nobody looks: nothing steps

  driver_->showPreview(model, true);
  run(1000ms);
  EXPECT_GT(scheduler_.stats().passes, passes + 5);
  const auto leds = scheduler_.ledsOf(driver_->idOf(model));
  ASSERT_FALSE(leds.empty());
  EXPECT_EQ(model.ledColour(0), lighting::packLedColour(leds[0]));

  driver_->showPreview(model, false);
  const auto shownPasses = scheduler_.stats().passes;
  run(1000ms);
  EXPECT_EQ(scheduler_.stats().passes, shownPasses);
  EXPECT_EQ(framesOf(device(0)), 0);
  EXPECT_EQ(driver_->frameStats(model).sent, 0U);
  for (const auto& record : device(0).commandRequests()) {
    ADD_FAILURE() << "command 0x" << std::hex << int(record.bytes[protocol::kCommandByte]);
  }
}

// Keyboard 6 and pad 2 breathe; keyboard 1 is a wave.
INSTANTIATE_TEST_SUITE_P(Devices, DeviceRunEffect,
                         ::testing::Values(Case{"keyboard_breathing", SimProduct::Keyboard, 6},
                                           Case{"keyboard_wave", SimProduct::Keyboard, 1},
                                           Case{"pad", SimProduct::Pad, 2}),
                         [](const auto& p) { return std::string(p.param.name); });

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

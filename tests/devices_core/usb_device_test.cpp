// The base model on its own: reactive arrays, LED buffers, the lighting frame through the real
// link to a simulated keyboard, host lighting and the duties that need no device manager.

#include "core/devices/usb_device.h"

#include <gtest/gtest.h>

#include "devices_core/device_fixture.h"
#include "sim/sim_paths.h"

namespace zr::devices::testing {
namespace {

// Each case resets key 5 to a level and fades it once with a style, so no case builds on another.
// Styles 0, 3, 7 and 29 are compared at the same levels to show where the decay table makes them
// differ or agree.
TEST(ReactiveTest, FadeFollowsTheDecayTablePerStyle) {
  sim::SimTransport transport;
  ProbeModel model(transport);
  struct Case {
    uint8_t level;
    int32_t style;
    uint8_t expected;
  };
  const Case cases[] = {
      {255, 0, 215}, {255, 29, 210}, {255, 3, 215}, {143, 29, 103}, {120, 29, 85}, {120, 0, 90},
      {100, 29, 70}, {90, 29, 65},   {90, 0, 60},   {70, 29, 50},   {40, 0, 25},   {40, 29, 30},
      {40, 7, 30},   {20, 0, 12},    {20, 29, 15},  {16, 0, 15},    {1, 29, 0},    {0, 0, 0},
  };
  for (const Case& c : cases) {
    model.setReactiveLevel(5, c.level);
    model.fadeReactiveKey(5, c.style);
    EXPECT_EQ(model.reactiveLevel(5), c.expected)
        << "level " << int(c.level) << " style " << c.style;
  }
  // Both an index below zero and 126 lie outside the fadeable keys, so these calls must return
  // without touching anything.
  model.fadeReactiveKey(-1, 0);   // ignored
  model.fadeReactiveKey(126, 0);  // ignored
}

TEST(ReactiveTest, RowRotatesWithTheSpareByteBothWays) {
  sim::SimTransport transport;
  ProbeModel model(transport);
  // Values 1..23 fill the row. Index 23 is the spare byte just past it.
  for (std::size_t i = 0; i < kReactiveRowSize; ++i) {
    model.setReactiveRowAt(i, static_cast<uint8_t>(i + 1));  // 1 .. 23
  }
  model.rotateReactiveRow(0);  // spare = 1; 2..23 move down; [22] keeps 23
  EXPECT_EQ(model.reactiveRowAt(23), 1);
  EXPECT_EQ(model.reactiveRowAt(0), 2);
  // Rotating down leaves the old last value in place rather than clearing it, so indices 21 and 22
  // both hold 23.
  EXPECT_EQ(model.reactiveRowAt(21), 23);
  EXPECT_EQ(model.reactiveRowAt(22), 23);
  model.rotateReactiveRow(1);  // 0..21 move up; [0] = spare (1); old [22] is dropped
  EXPECT_EQ(model.reactiveRowAt(0), 1);
  EXPECT_EQ(model.reactiveRowAt(1), 2);
  // Index 22 holds 23 again because the upward move copies index 21, which held 23 after the first
  // rotation.
  EXPECT_EQ(model.reactiveRowAt(22), 23);

  model.setReactiveRowAt(3, 0);
  model.setReactiveRowAt(9, 1);
  // A nonzero row byte lights its position to 255 and a zero byte leaves it at 0. Row index 9 is
  // set but lies past the nine positions read, so level 9 stays 0.
  model.lightReactiveRow();  // positions 0 .. 8 only
  EXPECT_EQ(model.reactiveLevel(0), 255);
  EXPECT_EQ(model.reactiveLevel(3), 0);
  EXPECT_EQ(model.reactiveLevel(9), 0);
  model.clearReactive();
  EXPECT_EQ(model.reactiveLevel(0), 0);
  EXPECT_EQ(model.reactiveRowAt(0), 0);
  EXPECT_EQ(model.reactiveRowAt(23), 1);  // the spare byte is not part of the row
}

TEST(LedBufferTest, OutOfRangeIndicesAndLedCountReset) {
  sim::SimTransport transport;
  ProbeModel model(transport);
  // setLedCount resizes and zeroes the buffer. With a count of 4, writes to -1 or 4 are dropped
  // and reads of them return 0.
  model.setLedCount(4);
  model.setLedColour(2, 0x11223344);
  model.setLedColour(-1, 1);
  model.setLedColour(4, 1);
  EXPECT_EQ(model.ledColour(2), 0x11223344U);
  EXPECT_EQ(model.ledColour(-1), 0U);
  EXPECT_EQ(model.ledColour(4), 0U);
  model.setLedCount(4);  // same count: still zeroed
  EXPECT_EQ(model.ledColour(2), 0U);
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keyboard_ = &transport_.addDevice(sim::SimProduct::Keyboard);
    // 127 LEDs reach position 126, so the frame tests can check that it is left out. Interface 1
    // is what the keyboard fixture opens for a device not behind a receiver.
    model_.setLedCount(127);
    ASSERT_TRUE(model_.commandLink().openInterface(sim::commandPath(transport_, *keyboard_), 1));
  }
  std::vector<uint8_t> deviceFrame() {
    return keyboard_->withFirmware([](sim::CommandFirmware& f) { return f.ledFrame(); });
  }
  // Counts logged requests whose fourth byte is 0x12. The tests treat a nonzero count as a frame
  // having gone out.
  int framePackets() {
    int n = 0;
    for (const auto& r : keyboard_->commandRequests()) {
      n += r.bytes[3] == 0x12 ? 1 : 0;
    }
    return n;
  }

  sim::SimTransport transport_;
  sim::SimDevice* keyboard_ = nullptr;
  ProbeModel model_{transport_};
};

TEST_F(FrameTest, FrameCarriesScaledColoursAndSkipsPosition126) {
  model_.setLedColour(0, lighting::packLedColour({200, 100, 50, 128}));
  model_.setLedColour(1, lighting::packLedColour({255, 255, 255, 255}));
  model_.setLedColour(125, lighting::packLedColour({10, 20, 30, 255}));
  model_.setLedColour(126, lighting::packLedColour({255, 255, 255, 255}));
  ASSERT_EQ(model_.renderLighting(), protocol::kResultOk);
  const std::vector<uint8_t> frame = deviceFrame();
  // Each byte is the channel times alpha over 256, truncated: 200·128/256 = 100, 50·128/256 = 25
  // and 255·255/256 = 254.
  EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 6),
            (std::vector<uint8_t>{100, 50, 25, 254, 254, 254}));
  // Position 125 starts at byte 3·125 = 375, and 10·255/256 = 9.96 truncates to 9.
  EXPECT_EQ(frame[375], 9);
  EXPECT_EQ(frame[376], 19);
  EXPECT_EQ(frame[377], 29);
  EXPECT_EQ(frame[378], 0);  // position 126 is never sent
  // Byte 380 is the last of position 126's three bytes, so none of its white is sent.
  EXPECT_EQ(frame[380], 0);
}

TEST_F(FrameTest, NoFrameWithoutLightingControlOrThroughAReceiverOrOversized) {
  // With host lighting off, renderLighting still reports success but sends nothing.
  EXPECT_EQ(model_.setHostLighting(0), protocol::kResultOk);
  EXPECT_EQ(model_.renderLighting(), protocol::kResultOk);
  EXPECT_EQ(framePackets(), 0);
  model_.setHostLighting(1);

  // Through a receiver frames are skipped as well, and the frame interval follows the link mode.
  model_.commandLink().setLinkMode(protocol::kLinkReceiver);
  EXPECT_EQ(model_.renderLighting(), protocol::kResultOk);
  EXPECT_EQ(framePackets(), 0);
  EXPECT_EQ(model_.frameInterval(), kReceiverFrameInterval);
  model_.commandLink().setLinkMode(protocol::kLinkCable);
  EXPECT_EQ(model_.frameInterval(), kCableFrameInterval);

  model_.setLedCount(171);  // 513 bytes would not fit the frame
  EXPECT_EQ(model_.renderLighting(), protocol::kResultInvalidArgument);
  EXPECT_EQ(framePackets(), 0);
  // 170 LEDs make 510 bytes, which fits.
  model_.setLedCount(170);
  EXPECT_EQ(model_.renderLighting(), protocol::kResultOk);
  EXPECT_GT(framePackets(), 0);
}

TEST_F(FrameTest, AFailedFrameSetsTheBackOffInsteadOfSleeping) {
  // Taken before the failing render. A retry time at least kFrameBackoff past it shows the render
  // set a deadline instead of waiting it out.
  const auto before = model_.worker().clock().now();
  model_.commandLink().closeDevices();
  EXPECT_NE(model_.renderLighting(), protocol::kResultOk);
  EXPECT_GE(model_.frameRetryAt(), before + kFrameBackoff);
}

TEST_F(FrameTest, HostLightingOnlyOnACableKeyboard) {
  // bindSlot decides from deviceType whether host lighting reaches the firmware. Type 1 gets it
  // through and then reports lightingControl 1.
  hid::DeviceSlot slot;
  slot.deviceType = 2;  // a mouse: nothing sent
  model_.bindSlot(slot);
  model_.setHostLighting(1);
  EXPECT_FALSE(keyboard_->withFirmware([](sim::CommandFirmware& f) { return f.hostLighting(); }));
  slot.deviceType = 1;
  model_.bindSlot(slot);
  EXPECT_EQ(model_.setHostLighting(1), protocol::kResultOk);
  EXPECT_TRUE(keyboard_->withFirmware([](sim::CommandFirmware& f) { return f.hostLighting(); }));
  EXPECT_EQ(model_.lightingControl(), 1);
}

// The start-up through a receiver whose device does not answer: retried, the failure count
// wraps, and the entry is shown once the device answers. Driven by a manual clock.
TEST(StartupDutyTest, ReceiverRetryWrapsTheFailureCountAndShowsTheEntryOnSuccess) {
  sim::SimTransport transport;
  sim::SimDevice& receiver = transport.addDevice(sim::SimProduct::KeyboardReceiver);
  receiver.setOnline(false);
  lighting::ManualClock clock;
  RecordingObserver observer;
  ProbeModel model(transport, &clock);
  model.setObserver(&observer);
  DutyTimings timings;
  // A wrap of 3 makes the failure count run 1, 2 and then back to 0 on the third failure.
  timings.linkFailureWrap = 3;
  model.setDutyTimings(timings);
  ASSERT_TRUE(model.commandLink().openInterface(sim::commandPath(transport, receiver), 2));

  auto step = [&](std::chrono::milliseconds by) {
    clock.advance(by);
    ASSERT_TRUE(model.worker().waitIdle(kWait));
  };
  model.scheduleStartup();
  // The first attempt runs 500 ms after scheduleStartup: nothing at 499 ms, one failure at 500 ms.
  step(499ms);
  EXPECT_EQ(model.linkFailureCount(), 0);
  step(1ms);
  EXPECT_EQ(model.linkFailureCount(), 1);
  // Failed attempts are retried every 3000 ms.
  step(3000ms);
  EXPECT_EQ(model.linkFailureCount(), 2);
  step(3000ms);
  EXPECT_EQ(model.linkFailureCount(), 0);  // wrapped
  // No attach happens and no entry is shown while the receiver stays silent.
  EXPECT_EQ(model.attaches.load(), 0);
  EXPECT_FALSE(model.entryShown());

  receiver.setOnline(true);
  // The next retry reaches the device: one attach, the entry shown, one link event for the
  // observer, and a link check armed.
  step(3000ms);
  EXPECT_EQ(model.attaches.load(), 1);
  EXPECT_TRUE(model.entryShown());
  EXPECT_EQ(observer.count({"link", -1, 1, ""}), 1U);
  EXPECT_TRUE(model.worker().isArmed(kLinkCheckTimer));
  EXPECT_FALSE(model.worker().isArmed(kPowerTimer));  // shows no power

  // The link check hides the entry when the device goes away, and shows it again.
  receiver.setOnline(false);
  // The armed link check runs 2000 ms later and hides the entry once the device stops answering. A
  // later step of 3000 ms shows it again.
  step(2000ms);
  EXPECT_FALSE(model.entryShown());
  receiver.setOnline(true);
  step(3000ms);
  EXPECT_TRUE(model.entryShown());
}

TEST(StartupDutyTest, CableLinkCheckNeverHidesTheEntry) {
  sim::SimTransport transport;
  sim::SimDevice& keyboard = transport.addDevice(sim::SimProduct::Keyboard);
  lighting::ManualClock clock;
  ProbeModel model(transport, &clock);
  model.setShowsPower(true);
  ASSERT_TRUE(model.commandLink().openInterface(sim::commandPath(transport, keyboard), 1));
  // The entry starts shown. On a cable link neither the start-up nor the pending link check may
  // hide it.
  model.setEntryShown(true);
  model.scheduleStartup(0ms);
  model.scheduleLinkCheck(0ms);  // left over from a receiver link
  clock.advance(1ms);
  ASSERT_TRUE(model.worker().waitIdle(kWait));
  // Both timers fire within the 1 ms step. Start-up attaches once, and the link check leaves the
  // entry shown without re-arming itself.
  EXPECT_EQ(model.attaches.load(), 1);
  EXPECT_TRUE(model.entryShown());
  EXPECT_FALSE(model.worker().isArmed(kLinkCheckTimer));
  // Power status: first after 50 ms, then every 5 s while the link is open.
  clock.advance(50ms);
  ASSERT_TRUE(model.worker().waitIdle(kWait));
  EXPECT_EQ(model.powerReads.load(), 1);
  clock.advance(5000ms);
  ASSERT_TRUE(model.worker().waitIdle(kWait));
  EXPECT_EQ(model.powerReads.load(), 2);
  // With the link closed, the next power tick does not re-arm, so the timer ends disarmed.
  model.commandLink().closeDevices();
  clock.advance(5000ms);
  ASSERT_TRUE(model.worker().waitIdle(kWait));
  EXPECT_FALSE(model.worker().isArmed(kPowerTimer));
}

}  // namespace
}  // namespace zr::devices::testing

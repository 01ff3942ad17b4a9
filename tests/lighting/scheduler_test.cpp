// The lighting scheduler against an injected clock: effects step at wall-time speed, frames are
// bounded by each device's rate, unchanged frames only go out as keep-alives, idle devices cost
// no wake-ups, and the synchronised effect fans one colour out to every synchronised device.

#include <gtest/gtest.h>

#include <thread>

#include "core/lighting/keyboard_animation.h"
#include "core/lighting/led_animation_tables.h"
#include "core/lighting/lighting_scheduler.h"
#include "core/lighting/mouse_animation.h"
#include "core/lighting/pad_animation.h"
#include "lighting/fake_sink.h"

namespace zr::lighting {
namespace {

using namespace std::chrono_literals;
using T = LedAnimationTables;
using testing::FakeSink;
constexpr auto kTick = LightingScheduler::kTick;

LightSettings mode(std::uint8_t m, std::uint8_t speed = 4, Rgb colour = {10, 20, 30}) {
  LightSettings s;
  s.mode = m;
  s.speed = speed;
  s.colour = colour;
  return s;
}

std::unique_ptr<MouseAnimation> mouse(const LightSettings& s) {
  auto a = std::make_unique<MouseAnimation>();
  a->applySettings(s);
  return a;
}

constexpr FramePolicy kNoKeepAlive{kCableFrameInterval, false, true};
constexpr Clock::Duration kKeepAlive = kKeepAlivePeriod;
constexpr unsigned kKeepAlivesPerSecond = static_cast<unsigned>(1s / kKeepAlivePeriod);

TEST(Scheduler, StepsFollowWallTimeAtEverySpeed) {
  for (std::uint8_t speed = 0; speed <= 4; ++speed) {
    for (bool tickByTick : {false, true}) {
      ManualClock clock;
      LightingScheduler s(clock);
      FakeSink sink(clock);
      const auto id =
          s.addDevice(mouse(mode(MouseAnimation::kColourCycle, speed)), &sink, kNoKeepAlive);
      s.runDue();  // first draw at once
      if (tickByTick) {
        for (int i = 0; i < 64; ++i) {
          clock.advance(kTick);
          s.runDue();
        }
      } else {
        clock.advance(1s);
        s.runDue();
      }
      // One second is 64 ticks: the first draw plus one step per full interval.
      const std::size_t steps = 1 + 64 / T::stepInterval(speed);
      EXPECT_EQ(s.ledsOf(id)[0], withBrightness(T::wheel(steps), 255))
          << int(speed) << " " << tickByTick;
      EXPECT_EQ(sink.count(), tickByTick ? steps : 2U);
    }
  }
}

TEST(Scheduler, SleepsUntilTheNextStep) {
  ManualClock clock;
  const auto start = clock.now();
  LightingScheduler s(clock);
  FakeSink sink(clock);
  s.addDevice(mouse(mode(MouseAnimation::kBreathing, 0)), &sink, kNoKeepAlive);
  EXPECT_EQ(s.runDue(), start + 28 * kTick);
  clock.advance(28 * kTick);
  EXPECT_EQ(s.runDue(), start + 56 * kTick);
  EXPECT_EQ(sink.count(), 2U);
}

TEST(Scheduler, StillEffectsNeedNoWakeUpWithoutKeepAlive) {
  ManualClock clock;
  LightingScheduler s(clock);
  FakeSink sink(clock);
  s.addDevice(mouse(mode(MouseAnimation::kStatic)), &sink, kNoKeepAlive);
  EXPECT_EQ(s.runDue(), Clock::TimePoint::max());
  EXPECT_EQ(sink.count(), 1U);
  clock.advance(10s);
  EXPECT_EQ(s.runDue(), Clock::TimePoint::max());
  EXPECT_EQ(sink.count(), 1U);
  EXPECT_EQ(s.stats().passes, 1U);
}

TEST(Scheduler, UnchangedFramesRepeatOnlyAsKeepAlive) {
  ManualClock clock;
  const auto start = clock.now();
  LightingScheduler s(clock);
  FakeSink sink(clock);
  s.addDevice(mouse(mode(MouseAnimation::kStatic)), &sink, FramePolicy{});
  EXPECT_EQ(s.runDue(), start + kKeepAlive);
  for (int i = 0; i < 100; ++i) {  // one second in 10 ms steps
    clock.advance(10ms);
    s.runDue();
  }
  EXPECT_EQ(sink.count(), 1U + kKeepAlivesPerSecond);
  EXPECT_EQ(sink.last()[0], (LedColour{10, 20, 30, 255}));
}

// Each device's own keep-alive period: nothing unchanged goes out again before it is over.
TEST(Scheduler, AnUnchangedFrameWaitsForItsDevicesKeepAlivePeriod) {
  for (const auto period : {200ms, 500ms, 1000ms}) {
    ManualClock clock;
    const auto start = clock.now();
    LightingScheduler s(clock);
    FakeSink sink(clock);
    FramePolicy policy;
    policy.keepAlivePeriod = period;
    s.addDevice(mouse(mode(MouseAnimation::kStatic)), &sink, policy);
    EXPECT_EQ(s.runDue(), start + period);
    for (int i = 0; i < 300; ++i) {  // three seconds in 10 ms steps
      clock.advance(10ms);
      s.runDue();
    }
    const auto times = sink.times();
    ASSERT_EQ(times.size(), 1U + static_cast<std::size_t>(3s / period)) << period.count();
    for (std::size_t i = 1; i < times.size(); ++i) {
      EXPECT_EQ(times[i] - times[i - 1], Clock::Duration(period)) << period.count();
    }
  }
}

std::unique_ptr<PadAnimation> headset(const LightSettings& s) {
  auto a = std::make_unique<PadAnimation>(DeviceKind::Headset);
  a->applySettings(s);
  return a;
}

// Runs the scheduler as its thread does, from deadline to deadline, for `span`; returns the
// number of wake-ups.
int runWakes(LightingScheduler& s, ManualClock& clock, Clock::Duration span) {
  const auto end = clock.now() + span;
  int wakes = 0;
  for (auto next = s.runDue(); next <= end; next = s.runDue()) {
    clock.advance(next - clock.now());
    ++wakes;
  }
  clock.advance(end - clock.now());
  return wakes;
}

TEST(Scheduler, StillDevicesShareTheKeepAliveWakeUp) {
  ManualClock clock;
  LightingScheduler s(clock);
  FakeSink mouseSink(clock);
  FakeSink headsetSink(clock);
  s.addDevice(mouse(mode(MouseAnimation::kStatic)), &mouseSink, FramePolicy{});
  s.runDue();
  clock.advance(40ms);  // the headset's keep-alives start out of step with the mouse's
  s.addDevice(headset(mode(PadAnimation::kStatic)), &headsetSink, FramePolicy{});
  s.runDue();
  const int wakes = runWakes(s, clock, 2s);
  // One wake per interval for both, not one each; each still gets its keep-alives, the
  // headset one more where its keep-alive first went early.
  EXPECT_LE(wakes, 2 * kKeepAlivesPerSecond + 1);
  EXPECT_EQ(mouseSink.count(), 1U + 2 * kKeepAlivesPerSecond);
  EXPECT_GE(headsetSink.count(), 1U + 2 * kKeepAlivesPerSecond);
  EXPECT_LE(headsetSink.count(), 2U + 2 * kKeepAlivesPerSecond);
  const auto mouseTimes = mouseSink.times();
  const auto headsetTimes = headsetSink.times();
  EXPECT_EQ(mouseTimes.back(), headsetTimes.back());
  for (std::size_t i = 1; i < headsetTimes.size(); ++i) {
    EXPECT_GE(headsetTimes[i] - headsetTimes[i - 1], kKeepAlive / 2);
  }
}

TEST(Scheduler, ChangingFramesBringNoKeepAliveForward) {
  ManualClock clock;
  LightingScheduler s(clock);
  FakeSink mouseSink(clock);
  FakeSink headsetSink(clock);
  // Colour cycle at speed 4 changes every 7 ticks (109.4 ms), out of step with the keep-alive;
  // the mouse sends no keep-alives of its own.
  s.addDevice(mouse(mode(MouseAnimation::kColourCycle, 4)), &mouseSink, kNoKeepAlive);
  s.runDue();
  clock.advance(40ms);
  s.addDevice(headset(mode(PadAnimation::kStatic)), &headsetSink, FramePolicy{});
  s.runDue();
  runWakes(s, clock, 2s);
  const auto times = headsetSink.times();
  ASSERT_EQ(times.size(), 1U + 2 * kKeepAlivesPerSecond);
  for (std::size_t i = 1; i < times.size(); ++i) {
    EXPECT_EQ(times[i] - times[i - 1], kKeepAlive);
  }
}

TEST(Scheduler, FrameRateIsBoundedByThePolicy) {
  ManualClock clock;
  LightingScheduler s(clock);
  FakeSink sink(clock);
  const FramePolicy receiver{kReceiverFrameInterval, false, true};
  s.addDevice(mouse(mode(MouseAnimation::kColourCycle, 4)), &sink, receiver);
  for (int i = 0; i < 128; ++i) {  // two seconds, a step every 7 ticks
    s.runDue();
    clock.advance(kTick);
  }
  const auto times = sink.times();
  ASSERT_GE(times.size(), 4U);
  EXPECT_LE(times.size(), 5U);
  for (std::size_t i = 1; i < times.size(); ++i) {
    EXPECT_GE(times[i] - times[i - 1], kReceiverFrameInterval);
  }
}

TEST(Scheduler, ChangesThroughUpdateRedrawAtOnce) {
  ManualClock clock;
  LightingScheduler s(clock);
  FakeSink sink(clock);
  const auto id = s.addDevice(mouse(mode(MouseAnimation::kStatic)), &sink, kNoKeepAlive);
  s.runDue();
  EXPECT_TRUE(s.update(id, [](LedAnimation& a) {
    a.applySettings(mode(MouseAnimation::kStatic, 4, {1, 1, 1}));
  }));
  s.runDue();
  EXPECT_EQ(sink.count(), 1U);  // drawn, but within 5 ms of the last frame
  clock.advance(kCableFrameInterval);
  s.runDue();
  EXPECT_EQ(sink.last()[0], (LedColour{1, 1, 1, 255}));
  EXPECT_FALSE(s.update(999, [](LedAnimation&) {}));
  EXPECT_FALSE(s.updateAs<KeyboardAnimation>(id, [](KeyboardAnimation&) {}));
  EXPECT_TRUE(s.updateAs<MouseAnimation>(id, [](MouseAnimation& m) { m.startKeyReaction(); }));
}

TEST(Scheduler, DisabledDevicesGetNoFramesAndDoNotStep) {
  ManualClock clock;
  LightingScheduler s(clock);
  FakeSink sink(clock);
  const auto id = s.addDevice(mouse(mode(MouseAnimation::kColourCycle)), &sink,
                              FramePolicy{kCableFrameInterval, true, false});
  EXPECT_EQ(s.runDue(), Clock::TimePoint::max());
  clock.advance(1s);
  s.runDue();
  EXPECT_EQ(sink.count(), 0U);
  s.setFramePolicy(id, kNoKeepAlive);
  s.runDue();
  EXPECT_EQ(sink.last()[0], withBrightness(T::wheel(1), 255));  // resumes without a catch-up
}

TEST(Scheduler, SynchronisedDevicesShowTheCommonColourInFanOutOrder) {
  ManualClock clock;
  LightingScheduler s(clock);
  std::vector<int> order;
  FakeSink keyboardSink(clock, &order, 1);
  FakeSink mouseSink(clock, &order, 2);
  FakeSink padSink(clock, &order, 3);
  auto kb = std::make_unique<KeyboardAnimation>();
  kb->applySettings(mode(5, 4, {0, 0, 9}));
  const auto keyboard = s.addDevice(std::move(kb), &keyboardSink, kNoKeepAlive);
  const auto m = s.addDevice(mouse(mode(MouseAnimation::kColourCycle)), &mouseSink, kNoKeepAlive);
  auto padAnimation = std::make_unique<PadAnimation>(DeviceKind::MousePad);
  padAnimation->applySettings(mode(PadAnimation::kStatic, 4, {7, 7, 7}));
  s.addDevice(std::move(padAnimation), &padSink, kNoKeepAlive);
  s.runDue();
  order.clear();

  s.setSyncParameters(SyncParameters{SyncEffect::Static, 4, 2, 1, 0, Rgb{255, 0, 0}});
  s.setSynchronised(keyboard, true);
  s.setSynchronised(m, true);
  EXPECT_TRUE(s.synchronised(m));
  clock.advance(kCableFrameInterval);
  s.runDue();
  EXPECT_EQ(order, (std::vector<int>{2, 1}));  // mice before keyboards; the pad is not synchronised
  for (const LedColour& led : keyboardSink.last()) {
    EXPECT_EQ(led, (LedColour{255, 0, 0, 255}));
  }
  EXPECT_EQ(mouseSink.last()[14], (LedColour{255, 0, 0, 255}));
  EXPECT_EQ(padSink.last()[0], (LedColour{7, 7, 7, 255}));
  clock.advance(1s);  // the synchronised mouse's own colour cycle does not step
  s.runDue();
  EXPECT_EQ(mouseSink.last()[0], (LedColour{255, 0, 0, 255}));

  s.setSynchronised(keyboard, false);
  clock.advance(kCableFrameInterval);
  s.runDue();
  EXPECT_EQ(keyboardSink.last()[0], (LedColour{0, 0, 9, 255}));  // its own effect again
  s.clearAllSynchronised();
  clock.advance(kCableFrameInterval);
  s.runDue();
  EXPECT_FALSE(s.synchronised(m));
  EXPECT_NE(mouseSink.last()[0], (LedColour{255, 0, 0, 255}));
}

TEST(Scheduler, SyncEffectStepsOnlyWhileADeviceIsSynchronised) {
  ManualClock clock;
  LightingScheduler s(clock);
  FakeSink sink(clock);
  const auto id = s.addDevice(mouse(mode(MouseAnimation::kStatic)), &sink, kNoKeepAlive);
  s.setSyncParameters(SyncParameters{SyncEffect::Spectrum, 4, 4, 1, 0, Rgb{}});
  s.runDue();
  EXPECT_EQ(s.runDue(), Clock::TimePoint::max());  // nothing synchronised: no wake-up
  s.setSynchronised(id, true);
  clock.advance(kCableFrameInterval);
  s.runDue();
  clock.advance(1s);
  s.runDue();
  EXPECT_EQ(sink.last()[0], withBrightness(T::wheel(1 + 64 / 7), 255));
  s.setSynchronised(id, false);
  s.runDue();
  clock.advance(1s);
  s.runDue();
  s.setSynchronised(id, true);  // resumes where it left off
  clock.advance(kCableFrameInterval);
  s.runDue();
  EXPECT_EQ(sink.last()[0], withBrightness(T::wheel(1 + 64 / 7), 255));
}

TEST(SchedulerThread, StepsWhenTheClockMovesAndWakesOnlyWhenDue) {
  ManualClock clock;
  LightingScheduler s(clock);
  FakeSink sink(clock);
  s.start();
  s.addDevice(mouse(mode(MouseAnimation::kColourCycle, 4)), &sink, kNoKeepAlive);
  ASSERT_TRUE(sink.waitFor([](const auto& f) { return f[0] == withBrightness(T::wheel(1), 255); }));
  clock.advance(1s);
  ASSERT_TRUE(
      sink.waitFor([](const auto& f) { return f[0] == withBrightness(T::wheel(10), 255); }));
  s.stop();
  EXPECT_FALSE(s.running());
}

TEST(SchedulerThread, NothingAnimatingMeansNoWakeUps) {
  ManualClock clock;
  LightingScheduler s(clock);
  FakeSink sink(clock);
  s.start();
  const auto id = s.addDevice(mouse(mode(MouseAnimation::kStatic)), &sink, kNoKeepAlive);
  ASSERT_TRUE(sink.waitFor([](const auto&) { return true; }));
  std::this_thread::sleep_for(20ms);  // let the thread settle into its wait
  const auto before = s.stats().wakeups;
  for (int i = 0; i < 100; ++i) {
    clock.advance(100ms);
  }
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(s.stats().wakeups, before);
  // A change wakes it.
  s.update(id, [](LedAnimation& a) {
    a.applySettings(mode(MouseAnimation::kStatic, 4, {5, 5, 5}));
  });
  ASSERT_TRUE(sink.waitFor([](const auto& f) { return f[0] == LedColour{5, 5, 5, 255}; }));
  s.stop();
}

TEST(SchedulerThread, SteadyClockRunsAndStopsPromptly) {
  SteadyClock clock;
  LightingScheduler s(clock);
  FakeSink sink(clock);
  s.start();
  const auto id = s.addDevice(mouse(mode(MouseAnimation::kColourCycle, 4)), &sink, FramePolicy{});
  ASSERT_TRUE(sink.waitFor([](const auto&) { return true; }));
  // Changes from another thread while frames are rendered.
  for (int i = 0; i < 50; ++i) {
    s.update(id, [&](LedAnimation& a) { a.applySettings(mode(static_cast<std::uint8_t>(i % 5))); });
  }
  s.removeDevice(id);
  const auto frames = sink.count();
  s.stop();
  EXPECT_EQ(sink.count(), frames);
}

}  // namespace
}  // namespace zr::lighting

namespace zr::lighting {
namespace {

using namespace std::chrono_literals;  // The window's preview: a moving effect reports new colours
                                       // after each step and says it moves;
// a still one says it does not, and an unchanged version copies nothing.
TEST(Scheduler, PreviewFollowsStepsAndTellsStillEffectsApart) {
  ManualClock clock;
  LightingScheduler s(clock);
  const auto id = s.addDevice(mouse(mode(MouseAnimation::kBreathing, 4)), nullptr, kNoKeepAlive);
  s.runDue();
  LightingScheduler::LedPreview preview;
  ASSERT_TRUE(s.previewOf(id, preview));
  EXPECT_TRUE(preview.moving);
  EXPECT_EQ(preview.leds, s.ledsOf(id));
  const std::uint64_t first = preview.version;

  preview.leds.clear();  // an unchanged version leaves the copy alone
  ASSERT_TRUE(s.previewOf(id, preview));
  EXPECT_TRUE(preview.leds.empty());

  clock.advance(7 * kTick);
  s.runDue();
  ASSERT_TRUE(s.previewOf(id, preview));
  EXPECT_NE(preview.version, first);
  EXPECT_EQ(preview.leds, s.ledsOf(id));

  s.update(id, [](LedAnimation& a) { a.applySettings(mode(MouseAnimation::kStatic)); });
  clock.advance(kTick);
  s.runDue();
  ASSERT_TRUE(s.previewOf(id, preview));
  EXPECT_FALSE(preview.moving);
  EXPECT_EQ(preview.leds, s.ledsOf(id));
  EXPECT_EQ(preview.leds[0].red, 10);

  LightingScheduler::LedPreview unknown;
  EXPECT_FALSE(s.previewOf(id + 100, unknown));
}

// A device that runs its own effect is animated on the host only for a preview on screen: no
// steps, no wake-ups and no frames while none is shown, also as part of a synchronised effect.
TEST(Scheduler, AnEffectOnlyPreviewedStepsOnlyWhileItsPreviewIsShown) {
  ManualClock clock;
  LightingScheduler s(clock);
  FakeSink sink(clock);
  FramePolicy previewOnly = kNoKeepAlive;
  previewOnly.previewOnly = true;
  const auto id = s.addDevice(mouse(mode(MouseAnimation::kColourCycle, 4)), &sink, previewOnly);
  EXPECT_EQ(s.runDue(), Clock::TimePoint::max());
  clock.advance(1s);
  EXPECT_EQ(s.runDue(), Clock::TimePoint::max());
  EXPECT_EQ(s.stats().passes, 0U);
  EXPECT_LE(sink.count(), 1U);  // at most the registration's first frame

  ASSERT_TRUE(s.setPreviewShown(id, true));
  s.runDue();
  EXPECT_EQ(sink.last()[0], withBrightness(T::wheel(1), 255));  // one pass, no catch-up
  LightingScheduler::LedPreview preview;
  ASSERT_TRUE(s.previewOf(id, preview));
  EXPECT_TRUE(preview.moving);
  // The next step is 7 ticks after this one (one second is 64 ticks): the preview waits that
  // long.
  EXPECT_EQ(preview.untilChange, 7 * kTick);
  clock.advance(1s);
  s.runDue();
  EXPECT_EQ(sink.last()[0], withBrightness(T::wheel(1 + 64 / 7), 255));

  s.setPreviewShown(id, false);
  const auto passes = s.stats().passes;
  s.setSyncParameters(SyncParameters{SyncEffect::Spectrum, 4, 4, 1, 0, Rgb{}});
  s.setSynchronised(id, true);
  EXPECT_EQ(s.runDue(), Clock::TimePoint::max());  // the common effect needs no step for it
  clock.advance(1s);
  s.runDue();
  EXPECT_EQ(s.stats().passes, passes);
  EXPECT_EQ(sink.last()[0], withBrightness(T::wheel(1 + 64 / 7), 255));
  s.setPreviewShown(id, true);  // shown again: the common colour at once
  clock.advance(kCableFrameInterval);
  s.runDue();
  EXPECT_EQ(sink.last()[0], withBrightness(T::wheel(1), 255));
}

}  // namespace
}  // namespace zr::lighting

/*
 * Exercises the synchronised lighting layer: the per-device mode numbers that stand for each
 * shared effect in both directions, planSync turning a 14-byte keyboard lighting record into
 * SyncParameters, the speed thresholds, and SyncEffectEngine, which is fed pass times and reports
 * colours. The engine tests drive pass() with ms(tick) times, so each step of tick is one pass,
 * and they check colour() or colourWord() after it. Parameters are given as effect, brightness
 * level, speed, two further small fields and a colour, as the SyncParameters comparison shows.
 */
#include <gtest/gtest.h>

#include "core/lighting/led_animation_tables.h"
#include "core/lighting/sync_lighting.h"

namespace zr::lighting {
namespace {

using T = LedAnimationTables;

// Each row lists the device mode for the five effects in SyncEffect order, so index e selects the
// expected mode and, cast back, the effect that mode must map to.
TEST(SyncModes, EveryKindMapsBothWays) {
  struct Row {
    DeviceKind kind;
    std::array<std::uint8_t, 5> modes;
  };
  const Row rows[] = {{DeviceKind::Keyboard, {6, 5, 23, 40, 28}},
                      {DeviceKind::Mouse, {2, 3, 4, 1, 9}},
                      {DeviceKind::MousePad, {2, 3, 4, 1, 8}},
                      {DeviceKind::Headset, {2, 3, 4, 1, 8}}};
  for (const Row& row : rows) {
    for (std::size_t e = 0; e < 5; ++e) {
      const auto effect = static_cast<SyncEffect>(e);
      EXPECT_EQ(syncModeFor(row.kind, effect), row.modes[e]);
      EXPECT_EQ(syncEffectForMode(row.kind, row.modes[e]), effect);
    }
  }
  // Kind 9 and effect 5 lie outside the enums' listed values, and both lookups then give an empty
  // result rather than a mode.
  const auto unknown = static_cast<DeviceKind>(9);
  EXPECT_FALSE(syncModeFor(unknown, SyncEffect::Static));
  EXPECT_FALSE(syncEffectForMode(unknown, 3));
  EXPECT_FALSE(syncModeFor(DeviceKind::Mouse, static_cast<SyncEffect>(5)));
}

// The keyboard record starts with mode 40, which maps to Spectrum, followed by the four parameter
// bytes and the red, green and blue bytes that land in SyncParameters.
TEST(SyncPlan, TakesTheParametersOrRefuses) {
  const std::uint8_t record[14] = {40, 3, 4, 0, 1, 10, 20, 30};
  const auto plan = planSync(DeviceKind::Keyboard, record);
  ASSERT_TRUE(plan);
  EXPECT_EQ(*plan, (SyncParameters{SyncEffect::Spectrum, 3, 4, 0, 1, Rgb{10, 20, 30}}));
  // Mode 7 has no shared effect on a keyboard, so the plan is refused; an unknown kind and a
  // record cut to 7 bytes are refused as well.
  const std::uint8_t noEquivalent[14] = {7, 3, 4};
  EXPECT_FALSE(planSync(DeviceKind::Keyboard, noEquivalent));
  EXPECT_FALSE(planSync(static_cast<DeviceKind>(7), record));
  EXPECT_FALSE(planSync(DeviceKind::Keyboard, std::span(record, 7)));

  // Rewriting the record for a mouse puts 1, Spectrum's mouse mode from the table above, in byte 0
  // and leaves the colour byte at index 5 as it was.
  const auto mouseRecord = syncRecordFor(DeviceKind::Mouse, record, SyncEffect::Spectrum);
  ASSERT_TRUE(mouseRecord);
  EXPECT_EQ((*mouseRecord)[0], 1);
  EXPECT_EQ((*mouseRecord)[5], 10);
  EXPECT_FALSE(syncRecordFor(static_cast<DeviceKind>(7), record, SyncEffect::Spectrum));
}

// Speeds 0 to 4 follow the step intervals from 28 down to 7, Flash gives 0 at speed 5 and at every
// speed past it, and an effect outside the enum still yields 23 at speed 1.
TEST(SyncThresholds, SpeedRowsAndClamping) {
  EXPECT_EQ(syncThreshold(SyncEffect::Breathing, 0), 28U);
  EXPECT_EQ(syncThreshold(SyncEffect::Off, 4), 7U);
  EXPECT_EQ(syncThreshold(SyncEffect::Flash, 5), 0U);
  EXPECT_EQ(syncThreshold(SyncEffect::Flash, 14), 0U);
  EXPECT_EQ(syncThreshold(SyncEffect::Flash, 255), 0U);  // clamped to the row's end
  EXPECT_EQ(syncThreshold(static_cast<SyncEffect>(200), 1), 23U);
}

// Converts a pass count to milliseconds at 15.625 ms per pass, truncating, so ms(3) is 46 and
// ms(28) is 437.
std::int64_t ms(int tick) {
  return std::int64_t{tick} * 15625 / 1000;
}

// Static at brightness 2 emits one frame whose word packs alpha 135 above blue, green and red,
// then has nothing further to do; Off then emits a single all-zero frame.
TEST(SyncEngine, StaticAndOffFramesThenIdle) {
  SyncEffectEngine e;
  e.setParameters({SyncEffect::Static, 2, 0, 1, 0, Rgb{1, 2, 3}});
  EXPECT_TRUE(e.pass(0));
  EXPECT_EQ(e.colourWord(), 0x87030201U);  // alpha 135
  EXPECT_EQ(e.passesUntilChange(), SyncEffectEngine::kIdle);
  e.setParameters({SyncEffect::Off, 4, 0, 1, 0, Rgb{1, 2, 3}});
  EXPECT_TRUE(e.pass(16));
  EXPECT_EQ(e.colourWord(), 0U);
}

// Twenty-two passes leave room for a first frame and three more at the seven-pass threshold of
// speed 4, ending on wheel entry 4 at full brightness.
TEST(SyncEngine, SpectrumRunsForwardsAtTheSpeedThreshold) {
  SyncEffectEngine e;
  e.setParameters({SyncEffect::Spectrum, 4, 4, 0, 0, Rgb{}});
  int frames = 0;
  for (int tick = 1; tick <= 1 + 7 * 3; ++tick) {
    frames += e.pass(ms(tick)) ? 1 : 0;
  }
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(e.colour(), withBrightness(T::wheel(4), 255));
}

// With both extra fields 0 the phase runs downwards, so the second pass lands on curve entry 126
// while the colour stays the given red.
TEST(SyncEngine, BreathingDirectionAndColourChange) {
  SyncEffectEngine back;
  back.setParameters({SyncEffect::Breathing, 4, 5, 0, 0, Rgb{50, 0, 0}});  // every pass
  back.pass(0);                                                            // phase 127
  EXPECT_EQ(back.colour(), (LedColour{50, 0, 0, scale8(255, T::breathing(127))}));
  back.pass(1);
  EXPECT_EQ(back.colour(), (LedColour{50, 0, 0, scale8(255, T::breathing(126))}));

  // With both extra fields set, the phase runs through the curve while the colour steps along the
  // wheel by 16; only changes of colour are recorded across two full 128-step breaths.
  SyncEffectEngine multi;
  multi.setParameters({SyncEffect::Breathing, 4, 5, 1, 1, Rgb{}});
  std::vector<Rgb> colours;
  for (int i = 0; i < 128 * 2; ++i) {
    multi.pass(i);
    const LedColour c = multi.colour();
    const Rgb rgb{c.red, c.green, c.blue};
    if (colours.empty() || colours.back() != rgb) {
      colours.push_back(rgb);
    }
  }
  // Phase 1 of the first frame moves the colour to 16; phases 0 and 1 of the next breath move
  // it twice more, both while the curve is dark; phase 0 of the third breath once.
  ASSERT_EQ(colours.size(), 4U);
  EXPECT_EQ(colours[0], T::wheel(16));
  EXPECT_EQ(colours[1], T::wheel(32));
  EXPECT_EQ(colours[2], T::wheel(48));
  EXPECT_EQ(colours[3], T::wheel(64));
}

// The expected half-periods are the step interval times 200 ms: 28 × 200 = 5600 for speed 0 and 7
// × 200 = 1400 for speed 4.
TEST(SyncEngine, FlashTogglesAtIntervalTimes200Ms) {
  for (auto [speed, period] : {std::pair{0, 5600}, std::pair{4, 1400}}) {
    SyncEffectEngine e;
    e.setParameters({SyncEffect::Flash, 4, static_cast<std::uint8_t>(speed), 1, 0, Rgb{9, 9, 9}});
    int tick = 0;
    e.pass(ms(tick));
    ASSERT_NE(e.colourWord(), 0U);
    // Steps one pass at a time until the light goes dark; that first dark pass must fall no
    // earlier than the period and within one interval's worth of passes after it.
    while (e.colourWord() != 0) {
      e.pass(ms(++tick));
    }
    EXPECT_GE(ms(tick), period);
    EXPECT_LT(ms(tick), period + ms(T::stepInterval(speed)) + 1);
  }
}

}  // namespace
}  // namespace zr::lighting

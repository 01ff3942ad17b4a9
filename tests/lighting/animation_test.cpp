// Step sequences of the device animations: exact colours after a number of passes from a given
// state. One pass is one counted tick (15.625 ms); the first pass after applying settings draws.

#include <gtest/gtest.h>

#include "core/lighting/keyboard_animation.h"
#include "core/lighting/led_animation_tables.h"
#include "core/lighting/mouse_animation.h"
#include "core/lighting/pad_animation.h"

namespace zr::lighting {
namespace {

using T = LedAnimationTables;

// The tick is widened before multiplying, and the result is truncated: tick 7 is 109 ms and tick
// 21 is 328 ms.
std::int64_t tickMs(int tick) {
  return std::int64_t{tick} * 15625 / 1000;
}

// Runs `passes` passes starting after tick `*tick`.
void run(LedAnimation& a, int passes, int* tick = nullptr) {
  int local = 0;
  int& t = tick != nullptr ? *tick : local;
  for (int i = 0; i < passes; ++i) {
    // Pre-increment makes the first pass of a run happen at tick 1, never at 0.
    a.pass(tickMs(++t));
  }
}

// The defaults are top speed 4 and top brightness level 4. Level 4 scales to 255, 3 to 195, 2 to
// 135 and 0 to dark, as the tests below show.
LightSettings settings(std::uint8_t mode, std::uint8_t speed = 4, std::uint8_t direction = 1,
                       std::uint8_t multi = 0, Rgb colour = {10, 20, 30},
                       std::uint8_t brightness = 4) {
  LightSettings s;
  s.mode = mode;
  s.speed = speed;
  s.direction = direction;
  s.multicolour = multi;
  s.colour = colour;
  s.brightness = brightness;
  return s;
}

TEST(MouseAnimation, ColourCycleRunsBackwardsWithDirectionZero) {
  MouseAnimation m;
  // Speed 4 steps once every 7 passes, so after the first draw 7 more passes make exactly one
  // step.
  m.applySettings(settings(MouseAnimation::kColourCycle, 4, 0));
  run(m, 1);
  EXPECT_EQ(m.leds()[0], withBrightness(T::wheel(191), 255));
  run(m, 7);
  // Direction 0 moves the wheel index down, from 191 to 190.
  EXPECT_EQ(m.leds()[14], withBrightness(T::wheel(190), 255));
}

TEST(MouseAnimation, StepIntervalFollowsSpeed) {
  for (std::uint8_t speed = 0; speed <= 4; ++speed) {
    MouseAnimation m;
    m.applySettings(settings(MouseAnimation::kColourCycle, speed));
    run(m, 1);  // immediate draw
    // Right after a step, the animation waits a full interval again; at speed 4 the interval is 7.
    const unsigned interval = T::stepInterval(speed);
    run(m, static_cast<int>(interval) - 1);
    EXPECT_EQ(m.steps(), 1U) << int(speed);
    run(m, 1);
    EXPECT_EQ(m.steps(), 2U) << int(speed);
    EXPECT_EQ(m.passesUntilChange(), interval);
  }
}

TEST(MouseAnimation, MulticolourBreathingChangesColourAtTheDarkEnd) {
  MouseAnimation m;
  m.applySettings(settings(MouseAnimation::kBreathing, 4, 1, 1));
  int tick = 0;
  std::vector<LedColour> atPhaseZero;
  // 128 × 14 steps make 14 full breaths; the first step needs only the first pass, each later one
  // 7 passes.
  for (int step = 1; step <= 128 * 14; ++step) {
    run(m, step == 1 ? 1 : 7, &tick);
    if (step % 128 == 0) {  // the phase is back at 0
      atPhaseZero.push_back(m.leds()[0]);
    }
  }
  // Colour index 16 per breath: 16, 32, ..., 192, then 0 again.
  EXPECT_EQ(atPhaseZero[0], withBrightness(T::wheel(16), 0));
  EXPECT_EQ(atPhaseZero[4], withBrightness(T::wheel(80), 0));
  EXPECT_EQ(atPhaseZero[11], withBrightness(T::wheel(192), 0));
  EXPECT_EQ(atPhaseZero[12], withBrightness(T::wheel(0), 0));
  EXPECT_EQ(atPhaseZero[13], withBrightness(T::wheel(16), 0));
}

TEST(MouseAnimation, BreathingWithFixedColourFollowsTheCurve) {
  MouseAnimation m;
  m.applySettings(settings(MouseAnimation::kBreathing, 4, 1, 0, {100, 0, 0}, 3));
  run(m, 1 + 7 * 39);  // 40 steps: phase 40
  // Brightness level 3 scales the curve value by 195.
  EXPECT_EQ(m.leds()[3], (LedColour{100, 0, 0, scale8(T::breathing(40), 195)}));
}

TEST(MouseAnimation, FlashTogglesAfterIntervalTimes200Ms) {
  // The periods imply intervals of 28 at speed 0 and 7 at speed 4 (28 × 200 = 5600, 7 × 200 =
  // 1400).
  for (auto [speed, periodMs] : {std::pair{0, 5600}, std::pair{4, 1400}}) {
    MouseAnimation m;
    m.applySettings(settings(MouseAnimation::kFlash, static_cast<std::uint8_t>(speed)));
    int tick = 0;
    run(m, 1, &tick);
    ASSERT_NE(m.leds()[0].brightness, 0);  // starts lit
    // Toggles are checked only on step passes, so the upper bound allows one extra step interval
    // plus 1 ms of rounding.
    const std::int64_t toggled = tickMs(tick);
    while (m.leds()[0].brightness != 0) {
      run(m, 1, &tick);
    }
    const std::int64_t elapsed = tickMs(tick) - toggled;
    EXPECT_GE(elapsed, periodMs);
    EXPECT_LT(elapsed, periodMs + tickMs(T::stepInterval(speed)) + 1) << speed;
  }
}

TEST(MouseAnimation, WaveOverTheLedGroups) {
  MouseAnimation m;
  m.applySettings(settings(MouseAnimation::kWave, 4, 1, 1));
  run(m, 1);  // P = 1, c starts at 2
  for (std::size_t g = 0; g < 7; ++g) {
    // Seven groups advance 7 wheel entries each; LED g and LED 13-g share a group, and LED 14 gets
    // 2 + 42, the colour of group 6.
    const LedColour expected = withBrightness(T::wheel(2 + 7 * g), 255);
    EXPECT_EQ(m.leds()[g], expected) << g;
    EXPECT_EQ(m.leds()[13 - g], expected) << g;
  }
  EXPECT_EQ(m.leds()[14], withBrightness(T::wheel(2 + 42), 255));

  MouseAnimation plain;
  plain.applySettings(settings(MouseAnimation::kWave, 4, 0, 0, {50, 60, 70}, 2));
  run(plain, 1);  // P = 95, w starts at 0
  // Brightness level 2 gives 135; LED 6 is group 6, so its wave index is 7 × 6 = 42.
  EXPECT_EQ(plain.leds()[0], (LedColour{50, 60, 70, scale8(135, T::wave(0))}));
  EXPECT_EQ(plain.leds()[6], (LedColour{50, 60, 70, scale8(135, T::wave(42))}));
}

TEST(MouseAnimation, BrightnessLevelZeroIsDarkWhateverTheEffect) {
  // Mode 6 is not covered by this check.
  for (std::uint8_t mode : {0, 1, 2, 3, 4, 5, 7, 8}) {
    MouseAnimation m;
    m.applySettings(settings(mode, 4, 1, 1, {255, 255, 255}, 0));
    run(m, 50);
    for (const LedColour& led : m.leds()) {
      EXPECT_EQ(led.brightness, 0) << int(mode);
    }
  }
}

TEST(MouseAnimation, KeyReactionRisesThenFades) {
  MouseAnimation m;
  m.applySettings(settings(MouseAnimation::kKeyReaction, 4, 1, 0, {200, 100, 0}));
  run(m, 1);
  EXPECT_EQ(m.passesUntilChange(), LedAnimation::kIdle);  // nothing lit: nothing to step
  EXPECT_TRUE(m.startKeyReaction());
  EXPECT_NE(m.passesUntilChange(), LedAnimation::kIdle);
  run(m, 7);
  EXPECT_EQ(m.leds()[0],
            (LedColour{200, 100, 0, scale8(255, 255)}));  // stays 255, turns to falling
  run(m, 7);
  EXPECT_EQ(m.leds()[0].brightness, scale8(255, 240));
  run(m, 7 * 16);
  EXPECT_EQ(m.leds()[0].brightness, 0);
  // Once fully faded the effect goes idle again until the next reaction starts.
  EXPECT_EQ(m.passesUntilChange(), LedAnimation::kIdle);

  m.applySettings(settings(MouseAnimation::kStatic));
  // Only the key reaction mode accepts a start.
  EXPECT_FALSE(m.startKeyReaction());
}

TEST(MouseAnimation, RipplePulseTravelsAndComesBack) {
  MouseAnimation m;
  m.applySettings(settings(MouseAnimation::kRipple, 4, 1, 0, {0, 0, 255}));
  run(m, 1);  // position 0 lit: group 0 at full level
  EXPECT_EQ(m.leds()[0].brightness, scale8(255, 255));
  // LEDs 0 and 13 form group 0.
  EXPECT_EQ(m.leds()[13].brightness, scale8(255, 255));
  EXPECT_EQ(m.leds()[1].brightness, 0);
  run(m, 7);  // pulse moved to position 1; position 0 decays
  EXPECT_EQ(m.leds()[1].brightness, scale8(255, 255));
  // The old position drops by 40 in one step, from 255 to 215.
  EXPECT_EQ(m.leds()[0].brightness, scale8(255, 215));
  run(m, 7 * 22);  // 23 steps later the pulse is back at position 0
  EXPECT_EQ(m.leds()[0].brightness, scale8(255, 255));
  EXPECT_TRUE(m.ripple().row().at(1));
}

TEST(MouseAnimation, ModeChangeResetsPhases) {
  MouseAnimation m;
  m.applySettings(settings(MouseAnimation::kColourCycle));
  run(m, 1 + 7 * 100);
  m.applySettings(settings(MouseAnimation::kWave, 4, 1, 1));
  run(m, 1);
  // A mode change restarts the phase, so the wave shows wheel(2) just as in a fresh start; a
  // settings change that keeps the mode keeps the phase (see the pad test).
  EXPECT_EQ(m.leds()[0], withBrightness(T::wheel(2), 255));
}

TEST(MouseAnimation, CustomSequencePlaysEntriesForTheirDurations) {
  MouseAnimation m;
  const SequenceStep steps[] = {
      {1, 4, 4, 1, 0, Rgb{255, 0, 0}, 100},
      {5, 2, 4, 1, 0, Rgb{}, 200},
  };
  m.setSequence(steps);
  m.applySettings(settings(10));
  int tick = 0;
  run(m, 1, &tick);
  EXPECT_EQ(m.leds()[0], (LedColour{255, 0, 0, 255}));
  // 109 ms is past the first entry's 100 ms.
  run(m, 7, &tick);  // 109 ms: second entry, first step at once
  EXPECT_EQ(m.leds()[0], withBrightness(T::wheel(1), 135));
  run(m, 7, &tick);
  EXPECT_EQ(m.leds()[0], withBrightness(T::wheel(2), 135));
  // 328 ms is past 100 + 200 = 300 ms, so the sequence loops.
  run(m, 7, &tick);  // 328 ms: back to the first entry
  EXPECT_EQ(m.leds()[0], (LedColour{255, 0, 0, 255}));

  MouseAnimation empty;
  empty.fill(LedColour{1, 2, 3, 4});
  // With no sequence set, mode 12 clears the LEDs and stays idle.
  empty.applySettings(settings(12));
  run(empty, 1);
  EXPECT_EQ(empty.leds()[5], LedColour{});
  EXPECT_EQ(empty.passesUntilChange(), LedAnimation::kIdle);
}

TEST(PadAnimation, WaveWithAndWithoutMulticolour) {
  PadAnimation pad(DeviceKind::MousePad);
  ASSERT_EQ(pad.ledCount(), 15U);
  pad.applySettings(settings(PadAnimation::kWave, 4, 1, 1));
  run(pad, 1);  // P = 1, c = 2, +16 per LED
  EXPECT_EQ(pad.leds()[0], withBrightness(T::wheel(2), 255));
  // Each LED adds 16 and wraps at 192: LED 11 gets (2 + 176) % 192 = 178.
  EXPECT_EQ(pad.leds()[11], withBrightness(T::wheel((2 + 16 * 11) % 192), 255));

  PadAnimation headset(DeviceKind::Headset);
  ASSERT_EQ(headset.ledCount(), 13U);
  headset.applySettings(settings(PadAnimation::kWave, 4, 1, 0, {9, 8, 7}));
  run(headset, 1 + 7);  // two steps: P = 6
  EXPECT_EQ(headset.leds()[0], (LedColour{9, 8, 7, scale8(255, T::wave(6))}));
  // Headset LEDs step 10 apart on a 96-entry curve: (6 + 120) % 96 = 30.
  EXPECT_EQ(headset.leds()[12], (LedColour{9, 8, 7, scale8(255, T::wave((6 + 120) % 96))}));
}

TEST(PadAnimation, PhaseLeftByMulticolourNeverReadsPastTheWaveCurve) {
  PadAnimation pad(DeviceKind::MousePad);
  pad.applySettings(settings(PadAnimation::kWave, 4, 1, 1));
  run(pad, 1 + 7 * 149);  // P = 150
  LightSettings s = settings(PadAnimation::kWave, 4, 1, 0, {9, 8, 7});
  pad.applySettings(s);  // same mode: phase kept
  run(pad, 1);
  // A phase outside the curve restarts at 0 rather than wrapping by modulo, which would have given
  // wave(57).
  EXPECT_EQ(pad.leds()[0], (LedColour{9, 8, 7, scale8(255, T::wave(0))}));  // 153 wraps to 0
}

TEST(PadAnimation, RippleRotatesEveryOtherStep) {
  PadAnimation pad(DeviceKind::MousePad);
  pad.applySettings(settings(PadAnimation::kRippleB, 4, 1, 0, {0, 255, 0}));
  constexpr std::uint8_t kFull = scale8(255, 255);
  run(pad, 1);
  EXPECT_EQ(pad.leds()[0].brightness, kFull);
  // RippleB moves the pulse on every second step, so steps 1 and 2 stay at position 0.
  run(pad, 7);  // second step: still at position 0, then rotates
  EXPECT_EQ(pad.leds()[0].brightness, kFull);
  EXPECT_EQ(pad.leds()[1].brightness, 0);
  run(pad, 7);
  EXPECT_EQ(pad.leds()[1].brightness, kFull);

  PadAnimation a(DeviceKind::Headset);
  a.applySettings(settings(PadAnimation::kRippleA, 4, 0, 0, {0, 255, 0}));
  run(a, 1);
  EXPECT_EQ(a.leds()[0].brightness, kFull);  // group 0 = LEDs 0 and 1
  EXPECT_EQ(a.leds()[1].brightness, kFull);
  // 14 passes are two steps at speed 4.
  run(a, 14);  // rotated up (direction 0) within positions 0-7
  EXPECT_EQ(a.leds()[2].brightness, kFull);
  EXPECT_EQ(a.leds()[3].brightness, kFull);
}

TEST(PadAnimation, PerLedEffectsRunOnEveryPass) {
  PadAnimation pad(DeviceKind::MousePad);
  std::vector<LedEffectRecord> records(15);
  // The last field marks a record valid; the invalid record on LED 5 falls back to the global
  // static colour.
  records[2] = LedEffectRecord{1, 4, 0, 0, 0, Rgb{1, 2, 3}, true};    // static
  records[3] = LedEffectRecord{3, 4, 4, 0, 0, Rgb{}, true};           // cycle
  records[4] = LedEffectRecord{0, 4, 4, 0, 0, Rgb{200, 0, 0}, true};  // breathing
  records[5] = LedEffectRecord{3, 4, 4, 0, 0, Rgb{}, false};          // not valid
  pad.setEffectList(records);
  pad.applySettings(settings(PadAnimation::kStatic, 4, 1, 0, {50, 50, 50}));
  // Per-LED effects need every pass, so the wait is 1 even in static mode.
  EXPECT_EQ(pad.passesUntilChange(), 1U);
  run(pad, 1);
  EXPECT_EQ(pad.leds()[2], (LedColour{1, 2, 3, 255}));
  EXPECT_EQ(pad.leds()[3], withBrightness(T::wheel(0), 255));
  EXPECT_EQ(pad.leds()[4], (LedColour{200, 0, 0, scale8(T::breathing(4), 255)}));  // phase 8
  EXPECT_EQ(pad.leds()[5], (LedColour{50, 50, 50, 255}));
  run(pad, 6);
  // The cycle record steps after 7 passes in total, at its own speed 4.
  EXPECT_EQ(pad.leds()[3], withBrightness(T::wheel(1), 255));
  EXPECT_EQ(pad.passesUntilChange(), 1U);
}

TEST(PadAnimation, ModesFiveAndNineUpPlayTheSequence) {
  const SequenceStep steps[] = {{1, 4, 4, 1, 0, Rgb{7, 7, 7}, 1000}};
  for (std::uint8_t mode : {5, 9, 12}) {
    PadAnimation pad(DeviceKind::MousePad);
    pad.setSequence(steps);
    pad.applySettings(settings(mode));
    run(pad, 1);
    EXPECT_EQ(pad.leds()[0], (LedColour{7, 7, 7, 255})) << int(mode);
  }
}

TEST(KeyboardAnimation, PreviewThresholdsAndModes) {
  EXPECT_EQ(keyboardThreshold(1, 0), 8U);
  EXPECT_EQ(keyboardThreshold(41, 4), 1U);
  EXPECT_EQ(keyboardThreshold(29, 0), 2U);
  EXPECT_EQ(keyboardThreshold(29, 4), 2U);
  EXPECT_EQ(keyboardThreshold(30, 0), 1U);
  EXPECT_EQ(keyboardThreshold(30, 3), 0U);
  // Speed 77 is out of range and is clamped before lookup.
  EXPECT_EQ(keyboardThreshold(6, 77), 1U);  // speed clamped
  EXPECT_EQ(keyboardMode(23).step, KeyboardStep::Flash);
  EXPECT_EQ(keyboardMode(26).step, KeyboardStep::BreathingFour);
  EXPECT_EQ(keyboardMode(27).step, KeyboardStep::FlashFour);
  EXPECT_EQ(keyboardMode(28).step, KeyboardStep::Off);
  EXPECT_EQ(keyboardMode(40).step, KeyboardStep::ColourCycle);
  for (std::uint8_t mode : {8, 9, 10, 16, 42}) {
    EXPECT_EQ(keyboardMode(mode).step, KeyboardStep::Reactive);
  }
  // Mode numbers without their own step play the sequence, including 0 and 255.
  for (std::uint8_t mode : {0, 11, 12, 24, 25, 31, 39, 47, 255}) {
    EXPECT_EQ(keyboardMode(mode).step, KeyboardStep::Sequence);
  }
}

TEST(KeyboardAnimation, ColumnWaveAdvancesSevenPerColumn) {
  KeyboardAnimation kb;
  kb.applySettings(settings(1, 4, 1, 1));
  run(kb, 1);                                                         // P = 1
  // The phase advances 7 per column: LED 51 is column 10 (1 + 70), LED 118 column 22 (1 + 154).
  EXPECT_EQ(kb.leds()[51], withBrightness(T::wheel(1 + 70), 255));    // column 10
  EXPECT_EQ(kb.leds()[118], withBrightness(T::wheel(1 + 154), 255));  // column 22
  kb.applySettings(settings(41, 4, 1, 0, {0, 0, 200}));
  run(kb, 1);  // row wave, fixed colour: P = 1 after the reset
  // The row wave advances 7 per row, and the mode change reset the phase to 1.
  EXPECT_EQ(kb.leds()[51], (LedColour{0, 0, 200, scale8(255, T::wave(1 + 14))}));  // row 2
}

TEST(KeyboardAnimation, StillModes) {
  KeyboardAnimation kb;
  LightSettings s = settings(45);
  for (auto [zz, entry] :
       {std::pair{1, 25}, std::pair{2, 70}, std::pair{3, 95}, std::pair{9, 174}}) {
    // Mode 45 picks a fixed wheel entry by zzccLedMode and then goes idle.
    s.zzccLedMode = static_cast<std::uint8_t>(zz);
    kb.applySettings(s);
    run(kb, 1);
    EXPECT_EQ(kb.leds()[0], withBrightness(T::wheel(static_cast<std::size_t>(entry)), 255));
    EXPECT_EQ(kb.passesUntilChange(), LedAnimation::kIdle);
  }
  std::vector<LedColour> custom(126);
  custom[5] = LedColour{9, 8, 7, 0};
  kb.setCustomColours(custom);
  kb.applySettings(settings(21, 4, 1, 0, {}, 2));
  run(kb, 1);
  // The custom colour's own brightness 0 is replaced by level 2 (135); an unset LED stays black at
  // that level.
  EXPECT_EQ(kb.leds()[5], (LedColour{9, 8, 7, 135}));
  EXPECT_EQ(kb.leds()[6], (LedColour{0, 0, 0, 135}));
  kb.applySettings(settings(7, 4, 1, 0, {100, 0, 0}));
  run(kb, 1);
  // The brightness rises over 23 columns: column 0 gets 255 / 23 = 11 and column 22 gets 255.
  EXPECT_EQ(kb.leds()[120], (LedColour{100, 0, 0, scale8(255, 255 / 23)}));  // column 0
  EXPECT_EQ(kb.leds()[41], (LedColour{100, 0, 0, scale8(255, 255)}));        // column 22
}

TEST(KeyboardAnimation, PressedKeysFadeInReactiveModes) {
  KeyboardAnimation kb;
  kb.applySettings(settings(8, 4, 1, 0, {0, 100, 0}));
  run(kb, 1);
  EXPECT_EQ(kb.passesUntilChange(), LedAnimation::kIdle);
  EXPECT_TRUE(kb.pressKey(51));
  // Index 126 is past the 126 keys (0..125), so the press is refused.
  EXPECT_FALSE(kb.pressKey(126));
  run(kb, 1);
  // After the first pass the pressed key has already faded one step, to 215, and its neighbour
  // stays off.
  EXPECT_EQ(kb.leds()[51], (LedColour{0, 100, 0, scale8(255, 215)}));
  EXPECT_EQ(kb.leds()[50], LedColour{});
  kb.applySettings(settings(5));
  // Mode 5 is not reactive, so presses are refused.
  EXPECT_FALSE(kb.pressKey(51));
}

}  // namespace
}  // namespace zr::lighting

namespace zr::lighting {
namespace {

TEST(LightSettings, ReadFromTheFourteenByteLightingRecord) {
  // mode, brightness, speed, direction, multicolour, r, g, b, three zero bytes,
  // "ZZCCLedMode", "CustomGroup", "OldLedmode"
  const std::uint8_t record[14] = {45, 3, 1, 0, 1, 200, 100, 50, 0, 0, 0, 2, 4, 7};
  const LightSettings s = LightSettings::fromRecord(record);
  EXPECT_EQ(s.mode, 45);
  EXPECT_EQ(s.brightness, 3);
  EXPECT_EQ(s.speed, 1);
  EXPECT_EQ(s.direction, 0);
  EXPECT_EQ(s.multicolour, 1);
  EXPECT_EQ(s.colour, (Rgb{200, 100, 50}));
  EXPECT_EQ(s.zzccLedMode, 2);

  const LightSettings shortRecord = LightSettings::fromRecord(std::span(record, 8));
  // Fields beyond a short record keep their defaults instead of being read past its end.
  EXPECT_EQ(shortRecord.zzccLedMode, LightSettings{}.zzccLedMode);
}

}  // namespace
}  // namespace zr::lighting

/*
 * Pins the constant lighting tables and the small helpers built on them. It covers the colour
 * wheel, the breathing and wave curves, the brightness and speed rows, the key grid that places
 * keyboard keys on 23 columns by 6 rows, phaseStep's wrapping, the fade steps for each style and
 * the PulseRow ring. Most checks compare fixed entries, so a change to any table value shows up
 * here.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/lighting/key_grid_table.h"
#include "core/lighting/led_animation_tables.h"
#include "core/lighting/phase_step.h"
#include "core/lighting/reactive.h"

namespace zr::lighting {
namespace {

using T = LedAnimationTables;

// The wheel's 192 distinct entries ramp between the primary colours; entries 192 to 255 repeat
// entries 0 to 63, so any one-byte index lands on a wheel colour.
TEST(LedTables, ColourWheelFollowsItsRampsAndRepeatsAfter192) {
  EXPECT_EQ(T::kColourWheel[0], (Rgb{255, 1, 0}));
  EXPECT_EQ(T::kColourWheel[31], (Rgb{255, 255, 0}));
  EXPECT_EQ(T::kColourWheel[32], (Rgb{248, 255, 0}));
  EXPECT_EQ(T::kColourWheel[63], (Rgb{0, 255, 0}));
  EXPECT_EQ(T::kColourWheel[64], (Rgb{0, 255, 1}));
  EXPECT_EQ(T::kColourWheel[96], (Rgb{0, 248, 255}));
  EXPECT_EQ(T::kColourWheel[140], (Rgb{50, 0, 255}));
  EXPECT_EQ(T::kColourWheel[160], (Rgb{255, 0, 248}));
  EXPECT_EQ(T::kColourWheel[191], (Rgb{255, 0, 0}));
  for (std::size_t i = 192; i < 256; ++i) {
    EXPECT_EQ(T::kColourWheel[i], T::kColourWheel[i - 192]) << i;
  }
}

// The breathing curve rises from 0 to 255 over 64 entries and mirrors back, so entry 100 equals
// entry 127 − 100 = 27; the wave curve spans 96 entries from 22 up to 255 and back down to 22.
TEST(LedTables, CurvesAndLevels) {
  EXPECT_EQ(T::kBreathing[0], 0);
  EXPECT_EQ(T::kBreathing[11], 12);
  EXPECT_EQ(T::kBreathing[36], 94);
  EXPECT_EQ(T::kBreathing[63], 255);
  EXPECT_EQ(T::kBreathing[64], 255);
  EXPECT_EQ(T::kBreathing[127], 0);
  EXPECT_EQ(T::kBreathing[100], T::kBreathing[27]);
  EXPECT_EQ(T::kWave[0], 22);
  EXPECT_EQ(T::kWave[47], 255);
  EXPECT_EQ(T::kWave[48], 255);
  EXPECT_EQ(T::kWave[95], 22);
  EXPECT_EQ(T::kWave[10], T::kBreathing[26]);
  EXPECT_EQ(T::kBrightnessLevels, (std::array<std::uint8_t, 5>{0, 80, 135, 195, 255}));
  EXPECT_EQ(T::kStepIntervals, (std::array<std::uint8_t, 5>{28, 23, 18, 13, 7}));
  EXPECT_EQ(T::kFourColours[0], (Rgb{0, 255, 180}));
  EXPECT_EQ(T::kFourColours[3], (Rgb{255, 0, 0}));
  EXPECT_EQ(T::kMouseLedGroups[6], (std::array<std::int8_t, 3>{6, 14, 7}));
}

// Levels out of range are clamped to the ends of their row: brightness −3 gives the value of level
// 0, 200 gives 255, and step intervals clamp to 7 above the row and 28 below it.
TEST(LedTables, LevelsFromFilesOrDevicesAreClamped) {
  EXPECT_EQ(T::brightness(-3), 0);
  EXPECT_EQ(T::brightness(200), 255);
  EXPECT_EQ(T::stepInterval(9), 7);
  EXPECT_EQ(T::stepInterval(-1), 28);
}

// Cells hold key numbers, with 126 and 130 marking places that have no key; key() also refuses any
// column outside 0..22 and any row outside 0..5.
TEST(KeyGrid, CellsAndLookup) {
  EXPECT_EQ(KeyGridTable::key(10, 2), 51);
  EXPECT_EQ(KeyGridTable::key(22, 4), 118);
  EXPECT_FALSE(KeyGridTable::key(0, 0));   // 126: no key
  EXPECT_FALSE(KeyGridTable::key(14, 5));  // 130: no key
  EXPECT_FALSE(KeyGridTable::key(-1, 0));
  EXPECT_FALSE(KeyGridTable::key(23, 0));
  EXPECT_FALSE(KeyGridTable::key(0, 6));
  // find() reverses key(), returning the cell of key 51, and gives nothing for the no-key marker
  // 126.
  const auto cell = KeyGridTable::find(51);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->column, 10);
  EXPECT_EQ(cell->row, 2);
  EXPECT_FALSE(KeyGridTable::find(126));
  // Walking every cell checks that no key number repeats and that 126 distinct keys appear.
  std::set<int> keys;
  for (int x = 0; x < 23; ++x) {
    for (int y = 0; y < 6; ++y) {
      if (auto k = KeyGridTable::key(x, y)) {
        EXPECT_TRUE(keys.insert(*k).second) << "duplicate key " << int(*k);
      }
    }
  }
  EXPECT_EQ(keys.size(), 126U);  // every key position lies on the grid once
}

// One phaseStep call: direction, period, start position, step size and the expected result.
struct PhaseCase {
  bool forwards;
  unsigned period, position, k, expected;
};

// A forward step that reaches or passes the period restarts at 0 (93 + 3 on period 96, and also
// 190 + 16 on 192), while a backward step below 0 wraps to period − k (0 − 3 gives 93). A position
// left beyond the period wraps the same way, and a k of 0 leaves the position where it is.
TEST(PhaseStep, WrapsAtOrBeyondThePeriodInBothDirections) {
  const PhaseCase cases[] = {
      {true, 192, 0, 1, 1},    {true, 192, 191, 1, 0},  {false, 192, 0, 1, 191},
      {false, 192, 5, 1, 4},   {true, 96, 93, 3, 0},    {false, 96, 0, 3, 93},
      {true, 96, 150, 3, 0},  // left over from a longer period
      {false, 96, 150, 3, 93}, {true, 25, 24, 1, 0},    {false, 25, 0, 0, 0},
      {false, 8, 20, 1, 7},    {true, 192, 190, 16, 0}, {true, 192, 100, 0, 100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(phaseStep(c.forwards, c.period, c.position, c.k), c.expected)
        << c.forwards << " " << c.period << " " << c.position << " " << c.k;
  }
}

// Each row gives a level and the next level under the Reaction, Music and Ripple fade styles;
// every listed level above 0 falls by at least one step, and 0 stays 0.
TEST(Reactive, FadeStepsPerStyle) {
  struct Case {
    std::uint8_t level;
    std::uint8_t reaction, music, ripple;
  };
  const Case cases[] = {{255, 215, 210, 215}, {143, 103, 103, 103}, {120, 90, 85, 90},
                        {100, 70, 70, 70},    {90, 60, 65, 60},     {70, 40, 50, 40},
                        {40, 25, 30, 30},     {20, 12, 15, 12},     {5, 4, 4, 4},
                        {0, 0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(fadeLevel(c.level, FadeStyle::Reaction), c.reaction) << int(c.level);
    EXPECT_EQ(fadeLevel(c.level, FadeStyle::Music), c.music) << int(c.level);
    EXPECT_EQ(fadeLevel(c.level, FadeStyle::Ripple), c.ripple) << int(c.level);
  }
}

// Cells 0 to 22 form a ring: rotate(true) moves each lit cell up one place and the last cell to 0,
// and rotate(false) does the reverse.
TEST(Reactive, PulseRowRotatesWithWrapAround) {
  PulseRow row;
  row.set(0, true);
  row.set(22, true);
  row.rotate(true);
  EXPECT_TRUE(row.at(0));  // 22 wrapped to 0
  EXPECT_TRUE(row.at(1));
  EXPECT_FALSE(row.at(22));
  row.rotate(false);
  row.rotate(false);
  EXPECT_TRUE(row.at(22));  // 0 wrapped to the last
  EXPECT_TRUE(row.at(21));
  // With a length of 8 the rotation wraps within cells 0 to 7, so cell 7 goes to 0 rather than to
  // 8.
  PulseRow part;
  part.set(7, true);
  part.rotate(true, 8);
  EXPECT_TRUE(part.at(0));
  EXPECT_FALSE(part.at(8));
}

}  // namespace
}  // namespace zr::lighting

// Which lighting controls each kind's modes use: a table of cases per kind.

#include <gtest/gtest.h>

#include "pages/lighting_control_states.h"

namespace zr::pages {
namespace {

// One case: a device kind, a mode, and the expected state of its lighting controls.
struct Row {
  DeviceKind kind;
  // The six flags are in the order of the comment above and of the array built in the loop:
  // multicolour, colour, palette, brightness, speed, direction.
  int mode;
  // M C P B S D
  std::array<bool, 6> enabled;
  // Whether a row is shown is checked apart from whether it is enabled. Keyboard mode 11, for
  // example, has speed enabled and shown but direction hidden, and keyboard mode 5 hides both.
  bool speedShown;
  bool directionShown;
};

// Every row passes false as the third argument, the one the apply-to-all test below varies.
TEST(LightControlStates, EnablingFollowsKindAndMode) {
  const Row rows[] = {
      {DeviceKind::Mouse, 0, {1, 1, 1, 1, 1, 1}, true, true},
      {DeviceKind::Mouse, 3, {0, 1, 1, 1, 0, 0}, true, true},
      {DeviceKind::Mouse, 8, {0, 0, 0, 1, 1, 0}, true, true},
      {DeviceKind::Mouse, 9, {0, 0, 0, 0, 0, 0}, true, true},
      {DeviceKind::MousePad, 1, {0, 0, 0, 1, 1, 0}, true, true},
      {DeviceKind::MousePad, 4, {1, 1, 1, 1, 1, 0}, true, true},
      {DeviceKind::Headset, 0, {1, 1, 1, 1, 1, 1}, true, true},
      {DeviceKind::Headset, 8, {0, 0, 0, 0, 0, 0}, true, true},
      {DeviceKind::Keyboard, 1, {1, 1, 1, 1, 1, 1}, true, true},
      {DeviceKind::Keyboard, 5, {0, 1, 1, 1, 0, 0}, false, false},
      {DeviceKind::Keyboard, 11, {0, 0, 0, 1, 1, 0}, true, false},
      {DeviceKind::Keyboard, 28, {0, 0, 0, 0, 0, 0}, true, false},
      {DeviceKind::Keyboard, 44, {0, 0, 0, 0, 0, 0}, true, false},
  };
  for (const Row& r : rows) {
    const LightControlStates s = lightControlStates(r.kind, r.mode, false);
    // The flags are gathered into one array, so a mismatch is reported as a whole row, labelled
    // with its kind and mode.
    const std::array<bool, 6> got{s.multiColour, s.colour, s.palette,
                                  s.brightness,  s.speed,  s.direction};
    EXPECT_EQ(got, r.enabled) << folderName(r.kind) << " mode " << r.mode;
    EXPECT_EQ(s.speedShown, r.speedShown) << folderName(r.kind) << " mode " << r.mode;
    EXPECT_EQ(s.directionShown, r.directionShown) << folderName(r.kind) << " mode " << r.mode;
  }
}

// Single keyboard modes turn on rows of their own: 3 uses the outside/inside direction texts with
// the colour layout off, 21 shows the custom row, 29 shows the audio row on colour tab 1 with
// speed hidden, 45 shows the zzcc row, and 19 uses the down/up texts.
TEST(LightControlStates, KeyboardModesBringTheirOwnRows) {
  const LightControlStates ring = lightControlStates(DeviceKind::Keyboard, 3, false);
  EXPECT_EQ(ring.directionTexts, DirectionTexts::OutsideInside);
  EXPECT_FALSE(ring.colourLayoutEnabled);
  EXPECT_TRUE(lightControlStates(DeviceKind::Keyboard, 21, false).customShown);
  const LightControlStates music = lightControlStates(DeviceKind::Keyboard, 29, false);
  EXPECT_TRUE(music.audioShown);
  EXPECT_EQ(music.colourTab, 1);
  EXPECT_FALSE(music.speedShown);
  const LightControlStates zzcc = lightControlStates(DeviceKind::Keyboard, 45, false);
  EXPECT_TRUE(zzcc.zzccShown);
  EXPECT_FALSE(zzcc.colourLayoutEnabled);
  EXPECT_EQ(lightControlStates(DeviceKind::Keyboard, 19, false).directionTexts,
            DirectionTexts::DownUp);
}

// Apply to all is shown only when the third argument is true, and then only for some modes. Pad
// mode 2 shows it with true but not with false, while pad mode 0 and keyboard mode 7 do not show
// it even with true.
TEST(LightControlStates, ApplyToAllOnlyWithTwoDevicesAndACommonEffect) {
  EXPECT_TRUE(lightControlStates(DeviceKind::MousePad, 2, true).applyToAllShown);
  EXPECT_TRUE(lightControlStates(DeviceKind::Headset, 8, true).applyToAllShown);
  EXPECT_FALSE(lightControlStates(DeviceKind::MousePad, 0, true).applyToAllShown);
  EXPECT_FALSE(lightControlStates(DeviceKind::MousePad, 2, false).applyToAllShown);
  EXPECT_TRUE(lightControlStates(DeviceKind::Keyboard, 6, true).applyToAllShown);
  EXPECT_FALSE(lightControlStates(DeviceKind::Keyboard, 7, true).applyToAllShown);
}

}  // namespace
}  // namespace zr::pages

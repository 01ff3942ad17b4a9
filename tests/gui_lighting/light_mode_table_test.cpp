// One table of light-mode facts per kind: the window's control states, the SDK server's mode
// flags, synchronised lighting's common effects, the keyboard's preview and the built-in mode
// list all say what the table says, for every mode of every kind.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/lighting/keyboard_preview_table.h"
#include "core/lighting/light_mode_table.h"
#include "core/lighting/sync_lighting.h"
#include "core/profiles/lighting_files.h"
#include "core/sdk/model_backend.h"
#include "pages/lighting_control_states.h"

namespace zr::testing {
namespace {

using lighting::LightModeFacts;
namespace flag = sdk::mode_flag;

// Builds a failure label from the kind's folder name and the mode number, which every check below
// appends with <<.
std::string where(DeviceKind kind, int mode) {
  return std::string(folderName(kind)) + " mode " + std::to_string(mode);
}

// If no default light file path is found, the test fails but goes on with an empty table, so later
// size checks fail instead of the load crashing.
profiles::DefaultLightTable builtInList(DeviceKind kind) {
  const auto file = profiles::defaultLightFilePath();
  EXPECT_TRUE(file.has_value());
  return file ? profiles::loadDefaultLight(*file, lightingRow(kind))
              : profiles::DefaultLightTable{};
}

// Table entries are numbered by position, so entry i must be mode i. The built-in list must match
// the table in length and in each mode's visibility, and across all kinds 57 modes must be
// visible.
TEST(LightModeTable, TheBuiltInListNamesExactlyTheTablesModes) {
  std::size_t visible = 0;
  for (DeviceKind kind : kAllDeviceKinds) {
    const profiles::DefaultLightTable list = builtInList(kind);
    const auto modes = lighting::lightModes(kind);
    ASSERT_EQ(list.modes.size(), modes.size()) << folderName(kind);
    for (std::size_t i = 0; i < modes.size(); ++i) {
      EXPECT_EQ(modes[i].mode, i);
      EXPECT_EQ(list.modes[i].visible, modes[i].visible) << where(kind, static_cast<int>(i));
      visible += modes[i].visible ? 1 : 0;
    }
  }
  EXPECT_EQ(visible, 57U);
}

TEST(LightModeTable, WindowSdkAndSynchronisedLightingAgreeWithTheTable) {
  for (DeviceKind kind : kAllDeviceKinds) {
    // The SDK mode list is built from the same built-in list that the table is checked against.
    const std::vector<sdk::Mode> offered = sdk::modesFor(kind, builtInList(kind));
    const auto modes = lighting::lightModes(kind);
    // Every visible mode and "Direct", nothing else.
    EXPECT_EQ(offered.size(), 1 + std::count_if(modes.begin(), modes.end(),
                                                [](const LightModeFacts& f) { return f.visible; }));
    for (const LightModeFacts& facts : modes) {
      const int mode = facts.mode;
      const std::string at = where(kind, mode);

      const pages::LightControlStates window = pages::lightControlStates(kind, mode, true);
      const lighting::LightModeControls& c = facts.controls;
      EXPECT_EQ(window.multiColour, c.multiColour) << at;
      EXPECT_EQ(window.colour, c.colour) << at;
      EXPECT_EQ(window.palette, c.palette) << at;
      EXPECT_EQ(window.brightness, c.brightness) << at;
      // Speed and direction count only if the control is both enabled and shown, so an enabled but
      // hidden speed control must mean the mode takes no speed.
      EXPECT_EQ(window.speed && window.speedShown, facts.takesSpeed()) << at;
      EXPECT_EQ(window.direction && window.directionShown, facts.takesDirection()) << at;
      EXPECT_EQ(window.directionTexts, c.directionWords) << at;
      EXPECT_EQ(window.colourTab, c.colourTab) << at;
      // The apply-to-all control is shown exactly when the mode has a synchronised-lighting
      // effect.
      EXPECT_EQ(window.applyToAllShown, facts.common.has_value()) << at;

      // The mapping must hold both ways: the mode gives facts.common, and that effect leads back
      // to this mode, so no two modes of a kind can share an effect.
      EXPECT_EQ(lighting::syncEffectForMode(kind, facts.mode), facts.common) << at;
      if (facts.common) {
        EXPECT_EQ(lighting::syncModeFor(kind, *facts.common), facts.mode) << at;
      }
      // Only the keyboard has a preview table, and its step, pattern axis and stride must equal
      // the facts' preview.
      if (kind == DeviceKind::Keyboard) {
        const lighting::KeyboardModeEntry preview = lighting::keyboardMode(facts.mode);
        EXPECT_EQ(preview.step, facts.preview.step) << at;
        EXPECT_EQ(preview.pattern.axis, facts.preview.pattern.axis) << at;
        EXPECT_EQ(preview.pattern.stride, facts.preview.pattern.stride) << at;
      }

      // Modes are matched by value. The ASSERT stops before the end iterator could be
      // dereferenced; hidden modes must be absent, and only visible ones reach the flag checks.
      const auto sdkMode = std::find_if(offered.begin(), offered.end(),
                                        [&](const sdk::Mode& m) { return m.value == mode; });
      ASSERT_EQ(sdkMode != offered.end(), facts.visible) << at;
      if (!facts.visible) {
        continue;
      }
      const std::uint32_t f = sdkMode->flags;
      EXPECT_EQ((f & flag::kHasBrightness) != 0U, facts.takesBrightness()) << at;
      EXPECT_EQ((f & flag::kHasSpeed) != 0U, facts.takesSpeed()) << at;
      // Either direction flag means the mode takes a direction. The up-down flag is set only with
      // DownUp words, so any other direction mode must carry the left-right flag.
      EXPECT_EQ((f & (flag::kHasDirectionLR | flag::kHasDirectionUD)) != 0U, facts.takesDirection())
          << at;
      EXPECT_EQ((f & flag::kHasDirectionUD) != 0U,
                facts.takesDirection() && c.directionWords == lighting::DirectionWords::DownUp)
          << at;
      EXPECT_EQ((f & flag::kHasModeSpecificColour) != 0U, facts.takesColour()) << at;
      EXPECT_EQ((f & flag::kHasRandomColour) != 0U, facts.takesMultiColour()) << at;
    }
  }
}

// A few rows as the lighting page and synchronised lighting define them, so a wrong table
// cannot pass by agreeing with itself.
TEST(LightModeTable, RowsOfThePageAndTheCommonEffects) {
  // Each row states the expected facts on its own, with the booleans in the order brightness,
  // speed, direction, colour, multi-colour.
  struct Row {
    DeviceKind kind;
    int mode;
    bool brightness, speed, direction, colour, multiColour;
    std::optional<lighting::SyncEffect> common;
  };
  using lighting::SyncEffect;
  // For example, mouse mode 0 takes every control but has no common effect, while the off modes
  // (mouse 9, headset 8, keyboard 28) take nothing and map to Off.
  const Row rows[] = {
      {DeviceKind::Mouse, 0, true, true, true, true, true, std::nullopt},
      {DeviceKind::Mouse, 3, true, false, false, true, false, SyncEffect::Static},
      {DeviceKind::Mouse, 9, false, false, false, false, false, SyncEffect::Off},
      {DeviceKind::MousePad, 1, true, true, false, false, false, SyncEffect::Spectrum},
      {DeviceKind::Headset, 8, false, false, false, false, false, SyncEffect::Off},
      {DeviceKind::Keyboard, 3, true, true, true, false, false, std::nullopt},
      {DeviceKind::Keyboard, 5, true, false, false, true, false, SyncEffect::Static},
      {DeviceKind::Keyboard, 6, true, true, false, true, true, SyncEffect::Breathing},
      {DeviceKind::Keyboard, 23, true, true, false, true, true, SyncEffect::Flash},
      {DeviceKind::Keyboard, 28, false, false, false, false, false, SyncEffect::Off},
      {DeviceKind::Keyboard, 29, true, false, false, false, false, std::nullopt},
      {DeviceKind::Keyboard, 40, true, true, false, false, false, SyncEffect::Spectrum},
      {DeviceKind::Keyboard, 41, true, true, false, true, true, std::nullopt},
      {DeviceKind::Keyboard, 45, true, false, false, false, false, std::nullopt},
  };
  for (const Row& r : rows) {
    const LightModeFacts& f = lighting::lightModeFacts(r.kind, r.mode);
    const std::string at = where(r.kind, r.mode);
    EXPECT_EQ(f.takesBrightness(), r.brightness) << at;
    EXPECT_EQ(f.takesSpeed(), r.speed) << at;
    EXPECT_EQ(f.takesDirection(), r.direction) << at;
    EXPECT_EQ(f.takesColour(), r.colour) << at;
    EXPECT_EQ(f.takesMultiColour(), r.multiColour) << at;
    EXPECT_EQ(f.common, r.common) << at;
  }
  // Outside the list: hidden, taking nothing.
  for (DeviceKind kind : kAllDeviceKinds) {
    // Mode 200 lies past every kind's list, yet lightModeFacts must still return facts, hidden and
    // taking nothing, instead of failing.
    const LightModeFacts& beyond = lighting::lightModeFacts(kind, 200);
    EXPECT_FALSE(beyond.visible);
    EXPECT_FALSE(beyond.takesBrightness() || beyond.takesColour() || beyond.common);
  }
  EXPECT_FALSE(lighting::lightModeSelectable(DeviceKind::Keyboard, 24));
  EXPECT_FALSE(lighting::lightModeSelectable(DeviceKind::MousePad, 5));
}

}  // namespace
}  // namespace zr::testing

// The page's code <-> form translation without widgets: what each code shows, what the form
// gives back, and key capture.

#include <gtest/gtest.h>

#include "core/keys/key_tables.h"
#include "pages/key_assignment_form.h"

namespace zr::pages {
namespace {

using keys::KeyFunctionCode;

constexpr KeyFunctionCode kDefault(0x20, 0x00, 0x29);  // Esc

profiles::KeyAssignmentRecord recordWith(KeyFunctionCode current) {
  return profiles::KeyAssignmentRecord::make(7, current.toInteger(), kDefault.toInteger());
}

struct RoundTrip {
  KeyFunctionCode code;
  KeyCategory category;
  KeyFunctionCode readBack;  // what the form gives back unchanged
};

TEST(KeyAssignmentForm, ShowsEachCodeInItsCategoryAndReadsItBack) {
  const RoundTrip cases[] = {
      {{0x10, 0x04, 0x00}, KeyCategory::MouseButton, {0x10, 0x04, 0x00}},
      {{0x11, 0x37, 0x8A}, KeyCategory::PointerMove, {0x11, 0x37, 0x8A}},
      {{0x12, 0x29, 0xFB}, KeyCategory::WheelMove, {0x12, 0x29, 0xFB}},
      {{0x12, 0x29, 0x03}, KeyCategory::WheelMove, {0x12, 0x29, 0x03}},
      {{0x13, 0x02, 0x00}, KeyCategory::DpiStep, {0x13, 0x02, 0x00}},
      {{0x14, 0x50, 0x02}, KeyCategory::Fire, {0x14, 0x50, 0x02}},
      {{0x20, 0x02, 0x04}, KeyCategory::KeyboardKey, {0x20, 0x02, 0x04}},
      {{0x20, 0x00, 0x04}, KeyCategory::KeyboardKey, {0x20, 0x00, 0x04}},
      // A right-hand modifier shows as its option and comes back as the left-hand key.
      {{0x20, 0x10, 0x00}, KeyCategory::KeyboardKey, {0x20, 0x01, 0x00}},
      // No named key: a keyboard code without key.
      {{0x20, 0x00, 0x00}, KeyCategory::KeyboardKey, {0x20, 0x00, 0x00}},
      {{0x20, 0x00, 0xEE}, KeyCategory::KeyboardKey, {0x20, 0x00, 0x00}},
      {{0x30, 0xE9, 0x00}, KeyCategory::Media, {0x30, 0xE9, 0x00}},
      {{0x40, 0x02, 0x00}, KeyCategory::System, {0x40, 0x02, 0x00}},
      {{0x70, 0x02, 0x03}, KeyCategory::Macro, {0x70, 0x02, 0x03}},
      {{0x71, 0x01, 0x05}, KeyCategory::Macro, {0x71, 0x01, 0x05}},
      // A macro that no longer exists shows no choice and is left as it is.
      {{0x70, 0x05, 0x00}, KeyCategory::Macro, {0x70, 0x05, 0x00}},
      {{0x72, 0x02, 0x00}, KeyCategory::GunKey, {0x72, 0x02, 0x00}},
      {{0xB0, 0x01, 0x02}, KeyCategory::Combination, {0xB0, 0x01, 0x02}},
      // The key's own code is its default function.
      {kDefault, KeyCategory::Default, kDefault},
      // Unknown types have no controls; the page can only restore the default.
      {{0x99, 0x01, 0x02}, KeyCategory::None, kDefault},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(keys::formatKeyCode(c.code));
    profiles::KeyAssignmentRecord working = recordWith(c.code);
    KeyAssignmentForm form;
    showCode(form, c.code, working, 3);
    EXPECT_EQ(form.category, c.category);
    EXPECT_EQ(readAssignment(form, working, 3), c.readBack);
    EXPECT_EQ(currentCodeOf(working), c.readBack);
    EXPECT_EQ(working.keyIndex(), 7);  // the key index is kept
    EXPECT_EQ(defaultCodeOf(working), kDefault);
  }
}

TEST(KeyAssignmentForm, ShownFieldsFollowTheCode) {
  profiles::KeyAssignmentRecord working = recordWith({0x12, 0x29, 0xFB});
  KeyAssignmentForm form;
  showCode(form, {0x12, 0x29, 0xFB}, working, 0);
  EXPECT_EQ(form.wheelCount, 5U);
  EXPECT_EQ(form.wheelDirection, 1);
  EXPECT_EQ(form.wheelDelay, 2U);
  EXPECT_EQ(form.wheelSpeed, 9U);

  showCode(form, {0x20, 0x02, 0x04}, working, 0);
  EXPECT_EQ(form.modifier, 2);
  EXPECT_EQ(form.keyNameId, "keyboard_key_A");
  // A modifier alone empties the key field instead of keeping the key shown before.
  showCode(form, {0x20, 0x40, 0x00}, working, 0);
  EXPECT_EQ(form.modifier, 3);
  EXPECT_TRUE(form.keyNameId.empty());

  showCode(form, {0x70, 0x02, 0x03}, working, 3);
  EXPECT_EQ(form.macro, 2);
  EXPECT_EQ(form.macroMode, 3);
  EXPECT_FALSE(form.repeatVisible);
  showCode(form, {0x71, 0x01, 0x05}, working, 3);
  EXPECT_EQ(form.macroMode, kRepeatMacroMode);
  EXPECT_EQ(form.macroRepeat, 5U);
  EXPECT_TRUE(form.repeatVisible);
  showCode(form, {0x71, 0x03, 0x05}, working, 3);  // macro 3 of 3 does not exist
  EXPECT_EQ(form.macro, -1);
  EXPECT_EQ(form.macroMode, -1);
  EXPECT_FALSE(form.repeatVisible);
}

TEST(KeyAssignmentForm, ReadsNumbersCutToTheirBits) {
  struct Case {
    KeyAssignmentForm form;
    KeyFunctionCode expected;
  };
  KeyAssignmentForm pointer;
  pointer.category = KeyCategory::PointerMove;
  pointer.pointerDirection = 1;
  pointer.pointerDelay = 3;
  pointer.pointerSpeed = 7 + 16;  // only the low 4 bits count
  pointer.pointerCount = 10;
  KeyAssignmentForm wheel;
  wheel.category = KeyCategory::WheelMove;
  wheel.wheelDirection = 1;
  wheel.wheelDelay = 2;
  wheel.wheelSpeed = 9;
  wheel.wheelCount = 5;
  KeyAssignmentForm fire;
  fire.category = KeyCategory::Fire;
  fire.fireInterval = 80 + 256;
  fire.fireCount = 2;
  KeyAssignmentForm macro;
  macro.category = KeyCategory::Macro;
  macro.macro = 1;
  macro.macroMode = kRepeatMacroMode;
  macro.macroRepeat = 9;
  KeyAssignmentForm keyWithoutName;  // a modifier option with an empty key field
  keyWithoutName.category = KeyCategory::KeyboardKey;
  keyWithoutName.modifier = 4;
  KeyAssignmentForm noMouseButton;  // a list without a choice leaves the code alone
  noMouseButton.category = KeyCategory::MouseButton;
  const Case cases[] = {
      {pointer, {0x11, 0x37, 0x8A}},        {wheel, {0x12, 0x29, 0xFB}},
      {fire, {0x14, 0x50, 0x02}},           {macro, {0x71, 0x01, 0x09}},
      {keyWithoutName, {0x20, 0x08, 0x00}}, {noMouseButton, {0x30, 0xE9, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(keys::formatKeyCode(c.expected));
    profiles::KeyAssignmentRecord working = recordWith({0x30, 0xE9, 0x00});
    EXPECT_EQ(readAssignment(c.form, working, 2), c.expected);
  }
}

TEST(KeyAssignmentForm, CapturedKeysBecomeKeyboardCodes) {
  struct Case {
    int modifierBefore;
    std::uint16_t scanCode;
    bool extended;
    KeyFunctionCode expected;
    int modifierAfter;
  };
  const Case cases[] = {
      {-1, 0x1D, true, {0x20, 0x01, 0x00}, 1},   // right Ctrl: the Ctrl option, no key
      {-1, 0x1E, false, {0x20, 0x00, 0x04}, 0},  // A without modifier chosen
      {2, 0x1E, false, {0x20, 0x02, 0x04}, 2},   // A with Shift chosen
      {0, 0x2A, false, {0x20, 0x02, 0x00}, 2},   // left Shift
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(keys::formatKeyCode(c.expected));
    profiles::KeyAssignmentRecord working = recordWith({0x20, 0x00, 0x05});
    KeyAssignmentForm form;
    form.category = KeyCategory::KeyboardKey;
    form.keyNameId = "keyboard_key_B";
    form.modifier = c.modifierBefore;
    const auto row = keys::findCaptureRow(c.scanCode, c.extended);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(captureKey(form, *row, working, 0), c.expected);
    EXPECT_EQ(currentCodeOf(working), c.expected);
    EXPECT_EQ(form.modifier, c.modifierAfter);
    EXPECT_EQ(form.category, KeyCategory::KeyboardKey);
  }
  // K42 (row 113) has no capture entry: nothing changes.
  profiles::KeyAssignmentRecord working = recordWith({0x20, 0x00, 0x05});
  KeyAssignmentForm form;
  EXPECT_EQ(captureKey(form, 113, working, 0), (KeyFunctionCode{0x20, 0x00, 0x05}));
}

}  // namespace
}  // namespace zr::pages

/*
 * Checks KeyFunctionCode, the three-byte key code, in four forms: packed into an integer, as the
 * movement and fire encodings, as display labels from labelForCode, and as text through
 * parseKeyCode and keyCodeName. The first byte selects the kind of action and the other two carry
 * its data. For keyboard codes the second byte holds modifier bits and the third the key usage.
 * The naming tests show that every table row's name parses back to the same code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keys/key_code.h"
#include "core/keys/key_code_text.h"
#include "core/keys/key_label.h"
#include "core/keys/key_tables.h"

namespace zr::keys {
namespace {

TEST(KeyCode, IntegerForm) {
  const KeyFunctionCode code(0x20, 0x02, 0x04);
  // The bytes pack high to low: 0x20 << 16 | 0x02 << 8 | 0x04 gives 0x200204.
  EXPECT_EQ(code.toInteger(), 0x200204U);
  EXPECT_EQ(KeyFunctionCode::fromInteger(0x200204), code);
  // fromInteger keeps only the low 24 bits, so 0x7F above them is dropped.
  EXPECT_EQ(KeyFunctionCode::fromInteger(0x7F200204), code);  // higher bits are not a byte
  // -1 has all bits set, so each byte becomes 0xFF.
  EXPECT_EQ(KeyFunctionCode::fromInteger(-1), KeyFunctionCode(0xFF, 0xFF, 0xFF));
  // The text form is uppercase two-digit hex joined by colons.
  EXPECT_EQ(formatKeyCode(KeyFunctionCode(0xD0, 0xA2, 0x05)), "D0:A2:05");
}

TEST(KeyCode, Movements) {
  // Wheel down, count 5, delay 2, speed 9.
  const KeyFunctionCode wheel = makeWheelMove(true, 2, 9, 5);
  // The second byte is delay << 4 | speed, so 2 and 9 give 0x29. Wheel-down count 5 is stored as
  // 0xFB, which is -5 in one byte.
  EXPECT_EQ(wheel, KeyFunctionCode(0x12, 0x29, 0xFB));
  auto read = readMovement(wheel);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->positive);
  EXPECT_EQ(read->count, 5U);
  EXPECT_EQ(read->delay, 2U);
  EXPECT_EQ(read->speed, 9U);
  // Wheel up stores the count as is: 7 gives 0x07.
  EXPECT_EQ(makeWheelMove(false, 1, 1, 7), KeyFunctionCode(0x12, 0x11, 0x07));
  // Pointer right, delay 3, speed 7, count 10.
  const KeyFunctionCode pointer = makePointerMove(true, 3, 7, 10);
  // Pointer moves put the direction in bit 7 instead: right with count 10 gives 0x80 | 0x0A =
  // 0x8A.
  EXPECT_EQ(pointer, KeyFunctionCode(0x11, 0x37, 0x8A));
  read = readMovement(pointer);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->positive);
  EXPECT_EQ(read->count, 10U);
  // Delay and speed keep their low 4 bits.
  EXPECT_EQ(makePointerMove(false, 0x13, 0x1F, 3), KeyFunctionCode(0x11, 0x3F, 0x03));
  // Fire stores 80 as 0x50 in the second byte and 2 as the third; readMovement rejects the 0x14
  // type.
  EXPECT_EQ(makeFire(80, 2), KeyFunctionCode(0x14, 0x50, 0x02));
  EXPECT_FALSE(readMovement(KeyFunctionCode(0x14, 0x50, 0x02)));
}

// The identity lookup returns raw name ids, so expected label texts are ids joined by '+', not
// translated words.
std::string ids(const KeyLabel& label) {
  return labelText(label, [](std::string_view id) { return std::string(id); });
}

TEST(KeyLabel, LabelsByType) {
  const std::vector<std::string> macros = {"macro_1", "Combo"};
  struct Case {
    KeyFunctionCode code;
    KeyLabel::Kind kind;
    std::string text;
  };
  using K = KeyLabel::Kind;
  // Modifier bits map low to high as LCtrl 0x01, LShift 0x02, LAlt 0x04, LWin 0x08, RCtrl 0x10,
  // RShift 0x20, RAlt 0x40, RWin 0x80; 0xCD sets 0x01, 0x04, 0x08, 0x40 and 0x80. For macros the
  // second byte picks the entry: 0x01 gives macros[1] "Combo", 0x00 gives macros[0], and 0x02 is
  // past the end, so there is no label. A first byte with no known type gets a Text label.
  const Case cases[] = {
      {{0x20, 0x00, 0x00}, K::NameIds, "close_text"},
      {{0x00, 0x00, 0x00}, K::NameIds, "close_text"},
      {{0x20, 0x00, 0x04}, K::NameIds, "keyboard_key_A"},
      {{0x00, 0x00, 0x04}, K::NameIds, "keyboard_key_A"},
      {{0x20, 0x01, 0x00}, K::NameIds, "keyboard_key_LCtrl"},
      {{0x20, 0x02, 0x04}, K::NameIds, "keyboard_key_LShift+keyboard_key_A"},
      // Several modifiers: only the bits that are set, then the key.
      {{0x20, 0x05, 0x00}, K::NameIds, "keyboard_key_LCtrl+keyboard_key_LAlt"},
      {{0x20, 0x03, 0x04}, K::NameIds, "keyboard_key_LCtrl+keyboard_key_LShift+keyboard_key_A"},
      {{0x20, 0x90, 0x3B}, K::NameIds, "keyboard_key_RCtrl+keyboard_key_RWin+keyboard_key_F2"},
      // Modifier bits that match a row of another type are still modifiers.
      {{0x20, 0xA2, 0x01}, K::NameIds, ""},  // usage 1 is no key: no label
      {{0x20, 0xCD, 0x00},
       K::NameIds,
       "keyboard_key_LCtrl+keyboard_key_LAlt+keyboard_key_LWin+keyboard_key_RAlt+"
       "keyboard_key_RWin"},
      {{0x10, 0x02, 0x00}, K::NameIds, "mouse_key_right"},
      {{0x10, 0x10, 0x00}, K::NameIds, "mouse_key_forward"},
      {{0x11, 0x37, 0x8A}, K::NameIds, "mouse_key_right_Swing"},
      {{0x11, 0x37, 0x0A}, K::NameIds, "mouse_key_left_Swing"},
      {{0x12, 0x29, 0xFB}, K::NameIds, "mouse_key_down_Swing"},
      {{0x12, 0x29, 0x05}, K::NameIds, "mouse_key_up_Swing"},
      {{0x13, 0x03, 0x00}, K::NameIds, "mouse_key_DPI_loop"},
      {{0x14, 0x50, 0x02}, K::NameIds, "mouse_key_fire_key"},
      {{0x16, 0x90, 0x01}, K::NameIds, "mouse_key_DPI_shift"},
      {{0x22, 0x00, 0x02}, K::NameIds, "custem_paste"},
      {{0x23, 0x00, 0x00}, K::NameIds, "show_window"},
      {{0x30, 0xE9, 0x00}, K::NameIds, "media_vol_add"},
      {{0x30, 0x26, 0x02}, K::NameIds, "wed_stop"},
      {{0x40, 0x02, 0x00}, K::NameIds, "system_sleep"},
      {{0x70, 0x01, 0x03}, K::MacroName, "Combo"},
      {{0x71, 0x00, 0x05}, K::MacroName, "macro_1"},
      {{0x70, 0x02, 0x00}, K::None, ""},
      {{0xA0, 0x01, 0x00}, K::NameIds, "keyboard_key_FN"},
      {{0xA0, 0x02, 0x00}, K::NameIds, "mouse_key_smart_key"},
      {{0xA0, 0x00, 0x00}, K::NameIds, "close_text"},
      {{0xA0, 0x1B, 0x00}, K::NameIds, "keyboard_key_GM"},
      {{0xA0, 0x05, 0x00}, K::None, ""},
      {{0xD0, 0xA2, 0x03}, K::NameIds, "keyboard_key_M3"},
      {{0xD0, 0xA2, 0x09}, K::None, ""},
      {{0x15, 0x01, 0x02}, K::None, ""},
      {{0xB0, 0x01, 0x02}, K::None, ""},
      {{0xC0, 0x00, 0x00}, K::None, ""},
      {{0x99, 0x00, 0x00}, K::Text, "关闭"},
  };
  for (const Case& c : cases) {
    const KeyLabel label = labelForCode(c.code, macros);
    SCOPED_TRACE(formatKeyCode(c.code));
    // An empty expected text means only that the label is empty; its kind is not checked then.
    if (c.text.empty()) {
      EXPECT_TRUE(label.empty());
    } else {
      EXPECT_EQ(label.kind, c.kind);
      EXPECT_EQ(ids(label), c.text);
    }
  }
}

TEST(KeyCodeText, Parse) {
  struct Case {
    std::string_view text;
    KeyFunctionCode code;
  };
  // Hex is case-insensitive, trimmed, and accepts one-digit bytes. Names match without case and
  // with or without the keyboard_key_ prefix. A bare Ctrl, Alt or Shift means the left key
  // (Ctrl+Shift gives 0x03), and spaces around '+' are allowed.
  const Case cases[] = {
      {"20:02:04", {0x20, 0x02, 0x04}},
      {" d0:a2:5 ", {0xD0, 0xA2, 0x05}},
      {"A", {0x20, 0x00, 0x04}},
      {"keyboard_key_a", {0x20, 0x00, 0x04}},
      {"num 1", {0x20, 0x00, 0x59}},
      {"Num +", {0x20, 0x00, 0x57}},
      {"Ctrl+Num +", {0x20, 0x01, 0x57}},
      {"Ctrl+Shift+A", {0x20, 0x03, 0x04}},
      {"LCtrl + RAlt + F4", {0x20, 0x41, 0x3D}},
      {"Ctrl+Alt", {0x20, 0x05, 0x00}},
      {"RShift", {0x20, 0x20, 0x00}},
      {"Volume Up", {0x30, 0xE9, 0x00}},
      {"media_play", {0x30, 0xCD, 0x00}},
      {"mouse_key_middle", {0x10, 0x04, 0x00}},
      {"mouse_key_DPI_loop", {0x13, 0x03, 0x00}},
      {"custem_copy", {0x22, 0x00, 0x01}},
      {"show_window", {0x23, 0x00, 0x00}},
      {"system_wake_up", {0x40, 0x04, 0x00}},
      {"M2", {0xD0, 0xA2, 0x02}},
      {"FN", {0xA0, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    const KeyCodeParseResult result = parseKeyCode(c.text);
    ASSERT_TRUE(result.code) << c.text << ": " << result.error;
    EXPECT_EQ(*result.code, c.code) << c.text;
  }
  // Rejected forms: too few or too many fields, a three-digit or non-hex byte, an empty field, an
  // unknown name, a trailing '+', an unknown modifier, a modifier on a non-keyboard code, and two
  // plain keys.
  for (std::string_view bad : {"", "   ", "20:02", "20:02:04:01", "120:00:00", "zz:00:00", "20::04",
                               "Hyper", "Ctrl+", "Foo+A", "Ctrl+Volume Up", "A+B"}) {
    const KeyCodeParseResult result = parseKeyCode(bad);
    EXPECT_FALSE(result.code) << bad;
    EXPECT_FALSE(result.error.empty()) << bad;
  }
}

TEST(KeyCodeText, NamesReadBack) {
  for (const KeyNameRow& row : keyNameTable()) {
    // Every key name row and combination row must survive the trip to text and back unchanged.
    EXPECT_EQ(parseKeyCode(keyCodeName(row.code)).code, row.code) << row.nameId;
  }
  for (const KeyCodeRow& row : combinationKeyTable()) {
    EXPECT_EQ(parseKeyCode(keyCodeName(row.code)).code, row.code);
  }
  // Keyboard names drop the keyboard_key_ prefix, while the mouse name below keeps its full id.
  EXPECT_EQ(keyCodeName(KeyFunctionCode(0x20, 0x03, 0x04)), "LCtrl+LShift+A");
  EXPECT_EQ(keyCodeName(KeyFunctionCode(0x10, 0x04, 0x00)), "mouse_key_middle");
  // Codes without a name of their own keep the hex form.
  EXPECT_EQ(keyCodeName(KeyFunctionCode(0x20, 0x00, 0x00)), "20:00:00");
  EXPECT_EQ(keyCodeName(KeyFunctionCode(0x14, 0x78, 0x02)), "14:78:02");
  const std::vector<std::string> macros = {"Jump"};
  // A macro name is quoted and followed by the hex code; the second byte 0x00 selects "Jump".
  EXPECT_EQ(keyCodeName(KeyFunctionCode(0x70, 0x00, 0x01), macros), "macro \"Jump\" (70:00:01)");
}

}  // namespace
}  // namespace zr::keys

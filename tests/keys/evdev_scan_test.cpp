/*
 * Checks that scanCodeFromEvdev maps Linux input key codes to a scan code plus an extended flag,
 * and that findCaptureRow turns that pair into a row of the key name table. Pairs of keys that
 * share a scan code must differ only in the extended flag. Codes that have no row must produce no
 * scan code at all. A full sweep of all key codes proves that every capture row is reached by
 * exactly one code.
 */
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <map>
#include <string_view>

#include "core/keys/evdev_scan.h"
#include "core/keys/key_tables.h"

namespace zr::keys {
namespace {

// The name of the key table row a Linux key code lands on, or "" when it has none.
std::string_view rowNameOf(std::uint32_t evdev) {
  // Either step can fail: no scan code for the key code, or no capture row for the scan code; both
  // give an empty name.
  const auto scan = scanCodeFromEvdev(evdev);
  if (!scan) {
    return {};
  }
  // The capture row index is used directly as an index into keyNameTable, so the two tables must
  // keep rows in the same order.
  const auto row = findCaptureRow(scan->code, scan->extended);
  return row ? keyNameTable()[*row].nameId : std::string_view();
}

TEST(EvdevScan, KeysThatAreEasyToGetWrong) {
  struct Case {
    std::uint32_t evdev;
    std::uint16_t scan;
    bool extended;
    std::string_view name;
  };
  // Several pairs share a scan code and differ only in the flag: 0x1C is Enter or Num Enter, 0x37
  // is Num * or Print Scr, 0x45 is Pause (not extended) or Num Lock (extended), and 0x48 is Num 8
  // or Up.
  const Case cases[] = {
      {KEY_LEFTCTRL, 0x1D, false, "keyboard_key_LCtrl"},
      {KEY_RIGHTCTRL, 0x1D, true, "keyboard_key_RCtrl"},
      {KEY_RIGHTSHIFT, 0x36, true, "keyboard_key_RShift"},
      {KEY_RIGHTALT, 0x38, true, "keyboard_key_RAlt"},
      {KEY_LEFTMETA, 0x5B, true, "keyboard_key_LWin"},
      {KEY_RIGHTMETA, 0x5C, true, "keyboard_key_RWin"},
      {KEY_A, 0x1E, false, "keyboard_key_A"},
      {KEY_ENTER, 0x1C, false, "keyboard_key_Enter"},
      {KEY_KPENTER, 0x1C, true, "keyboard_key_Num Enter"},
      {KEY_SLASH, 0x35, false, "keyboard_key_/"},
      {KEY_KPSLASH, 0x35, true, "keyboard_key_Num /"},
      {KEY_KPASTERISK, 0x37, false, "keyboard_key_Num *"},
      {KEY_SYSRQ, 0x37, true, "keyboard_key_Print Scr"},
      {KEY_PAUSE, 0x45, false, "keyboard_key_Pause"},
      {KEY_NUMLOCK, 0x45, true, "keyboard_key_Num Lock"},
      {KEY_UP, 0x48, true, "keyboard_key_Up"},
      {KEY_KP8, 0x48, false, "keyboard_key_Num 8"},
      {KEY_LEFT, 0x4B, true, "keyboard_key_Left"},
      {KEY_RIGHT, 0x4D, true, "keyboard_key_Right"},
      {KEY_DOWN, 0x50, true, "keyboard_key_Down"},
      {KEY_DELETE, 0x53, true, "keyboard_key_Delete"},
      {KEY_KPDOT, 0x53, false, "keyboard_key_Decimal"},
      {KEY_F11, 0x57, false, "keyboard_key_F11"},
      {KEY_F12, 0x58, false, "keyboard_key_F12"},
      {KEY_COMPOSE, 0x5D, true, "keyboard_key_App"},
      {KEY_102ND, 0x56, false, "keyboard_key_K45"},
      {KEY_RO, 0x73, false, "keyboard_key_K56"},
      {KEY_YEN, 0x7D, false, "keyboard_key_K14"},
      {KEY_KPJPCOMMA, 0x7E, false, "keyboard_key_K107"},
      {KEY_MUHENKAN, 0x7B, false, "keyboard_key_K131"},
      {KEY_HENKAN, 0x79, false, "keyboard_key_K132"},
      {KEY_KATAKANAHIRAGANA, 0x70, false, "keyboard_key_K133"},
      {KEY_HANJA, 0x71, false, "keyboard_key_K150"},
      {KEY_HANGEUL, 0x72, false, "keyboard_key_K151"},
  };
  for (const Case& c : cases) {
    const auto scan = scanCodeFromEvdev(c.evdev);
    ASSERT_TRUE(scan.has_value()) << c.name;
    EXPECT_EQ(scan->code, c.scan) << c.name;
    EXPECT_EQ(scan->extended, c.extended) << c.name;
    // Checks the second half of the chain; a key with no row compares "" against the expected
    // name.
    EXPECT_EQ(rowNameOf(c.evdev), c.name);
  }
}

TEST(EvdevScan, KeysWithoutARowAreNotReported) {
  // Covers zero, the largest 32-bit value, and defined codes such as F13, Mute and a mouse button
  // that the table cannot record.
  for (std::uint32_t evdev :
       {0U, 84U, static_cast<std::uint32_t>(KEY_F13), static_cast<std::uint32_t>(KEY_MUTE),
        static_cast<std::uint32_t>(KEY_ZENKAKUHANKAKU), static_cast<std::uint32_t>(BTN_LEFT),
        0xFFFFFFFFU}) {
    EXPECT_FALSE(scanCodeFromEvdev(evdev).has_value()) << evdev;
  }
}

// Every capture row is reachable by exactly one Linux key code: nothing the table can record
// is lost, and no two keys are recorded as the same one.
TEST(EvdevScan, EveryCaptureRowHasExactlyOneKey) {
  std::map<std::size_t, std::uint32_t> keyOfRow;
  // Sweeps every code up to KEY_MAX, so any code that gains a scan code without a matching row
  // fails here.
  for (std::uint32_t evdev = 0; evdev <= KEY_MAX; ++evdev) {
    const auto scan = scanCodeFromEvdev(evdev);
    if (!scan) {
      continue;
    }
    const auto row = findCaptureRow(scan->code, scan->extended);
    ASSERT_TRUE(row.has_value()) << evdev;
    // emplace fails on a second code for the same row; the message names both codes.
    const auto [it, inserted] = keyOfRow.emplace(*row, evdev);
    EXPECT_TRUE(inserted) << "row " << *row << " from " << evdev << " and " << it->second;
  }
  // The map size equals kCaptureRowCount only when every row was reached.
  EXPECT_EQ(keyOfRow.size(), kCaptureRowCount);
}

}  // namespace
}  // namespace zr::keys

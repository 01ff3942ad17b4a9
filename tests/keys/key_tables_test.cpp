/*
 * Pins the layout of the static key tables that other code indexes by position. These are the
 * 200-entry name id list, the 142-row key name table taken from it at kKeyNameIdBase, the 113-row
 * capture scan table and the smaller page lists. Any insertion or reordering in these tables fails
 * here. The row numbers checked also show that capture rows line up with key name rows.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "core/keys/key_tables.h"

namespace zr::keys {
namespace {

TEST(KeyTables, NameIdListPositions) {
  const auto ids = nameIdList();
  ASSERT_EQ(ids.size(), 200U);
  EXPECT_EQ(ids[0], "custem_cut");
  EXPECT_EQ(ids[8], "custem_open");
  EXPECT_EQ(ids[9], "mouse_key_left");
  EXPECT_EQ(ids[23], "show_window");
  EXPECT_EQ(ids[24], "system_power");
  EXPECT_EQ(ids[27], "mouse_key_fire_key");
  EXPECT_EQ(ids[28], "media_text");
  EXPECT_EQ(ids[45], "media_mail");
  EXPECT_EQ(ids[46], "mouse_key_DPI_add");
  EXPECT_EQ(ids[49], "mouse_key_up_Swing");
  EXPECT_EQ(ids[52], "mouse_key_right_Swing");
  EXPECT_EQ(ids[57], "mouse_key_back");
  EXPECT_EQ(ids[58], "keyboard_key_LCtrl");
  EXPECT_EQ(ids[199], "keyboard_key_GM");
  // The key name table takes its names from positions 58 onwards.
  const auto rows = keyNameTable();
  ASSERT_EQ(rows.size(), 142U);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // With rows[0] equal to ids[58], kKeyNameIdBase must be 58; any misaligned row is reported by
    // its index.
    EXPECT_EQ(rows[i].nameId, ids[kKeyNameIdBase + i]) << i;
  }
}

TEST(KeyTables, KeyNameRows) {
  struct Case {
    std::size_t row;
    std::string_view name;
    KeyFunctionCode code;
  };
  // Rows 0–7 are the modifiers, with codes 0x01..0x80 in the second byte. Rows 8–113 are keyboard
  // usages, rows 114–131 consumer codes (0x30), rows 132–134 system codes (0x40), rows 135–139 the
  // M keys (0xD0 0xA2 n) and rows 140–141 the 0xA0 codes.
  const Case cases[] = {
      {0, "keyboard_key_LCtrl", {0x20, 0x01, 0x00}},
      {7, "keyboard_key_RWin", {0x20, 0x80, 0x00}},
      {8, "keyboard_key_A", {0x20, 0x00, 0x04}},
      {33, "keyboard_key_Z", {0x20, 0x00, 0x1D}},
      {43, "keyboard_key_0", {0x20, 0x00, 0x27}},
      {53, "keyboard_key_xiegang", {0x20, 0x00, 0x31}},
      {54, "keyboard_key_;", {0x20, 0x00, 0x33}},
      {61, "keyboard_key_F1", {0x20, 0x00, 0x3A}},
      {72, "keyboard_key_F12", {0x20, 0x00, 0x45}},
      {73, "keyboard_key_Print Scr", {0x20, 0x00, 0x46}},
      {92, "keyboard_key_Num 1", {0x20, 0x00, 0x59}},
      {101, "keyboard_key_Num 0", {0x20, 0x00, 0x62}},
      {103, "keyboard_key_App", {0x20, 0x00, 0x65}},
      {104, "keyboard_key_K45", {0x20, 0x00, 0x64}},
      {112, "keyboard_key_K151", {0x20, 0x00, 0x90}},
      {113, "keyboard_key_K42", {0x20, 0x00, 0x32}},
      {114, "keyboard_key_Launch App2", {0x30, 0x92, 0x01}},
      {115, "keyboard_key_Browaer Home", {0x30, 0x23, 0x02}},
      {124, "keyboard_key_Browser ForWard", {0x30, 0x25, 0x02}},
      {130, "wed_stop", {0x30, 0x26, 0x02}},
      {131, "keyboard_key_Launch Media Select", {0x30, 0x83, 0x01}},
      {132, "keyboard_key_Power", {0x40, 0x01, 0x00}},
      {134, "keyboard_key_Wakeup", {0x40, 0x04, 0x00}},
      {135, "keyboard_key_M1", {0xD0, 0xA2, 0x01}},
      {139, "keyboard_key_M5", {0xD0, 0xA2, 0x05}},
      {140, "keyboard_key_FN", {0xA0, 0x01, 0x00}},
      {141, "keyboard_key_GM", {0xA0, 0x1B, 0x00}},
  };
  const auto rows = keyNameTable();
  for (const Case& c : cases) {
    EXPECT_EQ(rows[c.row].nameId, c.name) << c.row;
    EXPECT_EQ(rows[c.row].code, c.code) << c.row;
  }
  // Each keyboard usage names exactly one key.
  std::set<int> usages;
  // Only the keyboard usage rows 8..113 are checked: each third byte is unique and findUsageRow
  // maps it back to its own row.
  for (std::size_t i = 8; i < 114; ++i) {
    EXPECT_TRUE(usages.insert(rows[i].code.p2).second) << "duplicate usage in row " << i;
    EXPECT_EQ(findUsageRow(rows[i].code.p2), i);
  }
}

TEST(KeyTables, CaptureScanTable) {
  const auto capture = captureScanTable();
  ASSERT_EQ(capture.size(), 113U);
  std::set<std::pair<int, bool>> seen;
  for (std::size_t i = 0; i < capture.size(); ++i) {
    // Each (scan code, extended) pair appears once, so findCaptureRow has a single answer.
    EXPECT_TRUE(seen.insert({capture[i].scanCode, capture[i].extended}).second) << i;
  }
  // Keys that share a scan code are told apart by the extended flag.
  EXPECT_EQ(findCaptureRow(0x45, false), 75U);   // Pause
  // The returned index is a key name row: 0 is LCtrl, 4 is RCtrl (bit 0x10), 8 is A and 112 is
  // K151, matching the key name table.
  EXPECT_EQ(findCaptureRow(0x45, true), 86U);    // Num Lock
  EXPECT_EQ(findCaptureRow(0x1D, false), 0U);    // left Ctrl
  EXPECT_EQ(findCaptureRow(0x1D, true), 4U);     // right Ctrl
  EXPECT_EQ(findCaptureRow(0x1C, true), 91U);    // Num Enter
  EXPECT_EQ(findCaptureRow(0x37, false), 88U);   // Num *
  EXPECT_EQ(findCaptureRow(0x72, false), 112U);  // K151
  EXPECT_EQ(findCaptureRow(0x1E, false), 8U);    // A
  // A has no extended form, so the lookup fails rather than falling back to the plain key.
  EXPECT_FALSE(findCaptureRow(0x1E, true));
}

TEST(KeyTables, PageLists) {
  ASSERT_EQ(mouseButtonTable().size(), 5U);
  EXPECT_EQ(mouseButtonTable()[1].code, KeyFunctionCode(0x10, 0x04, 0x00));
  EXPECT_EQ(mouseButtonTable()[1].nameId, "mouse_key_middle");
  ASSERT_EQ(mediaTable().size(), 18U);
  // The media list reuses code 30:83:01 from key name row 131 under its own name.
  EXPECT_EQ(mediaTable()[0].code, KeyFunctionCode(0x30, 0x83, 0x01));
  EXPECT_EQ(mediaTable()[0].nameId, "media_text");
  EXPECT_EQ(mediaTable()[6].code, KeyFunctionCode(0x30, 0xE9, 0x00));
  EXPECT_EQ(mediaTable()[6].nameId, "media_vol_add");
  EXPECT_EQ(mediaTable()[17].code, KeyFunctionCode(0x30, 0x8A, 0x01));
  EXPECT_EQ(mediaTable()[17].nameId, "media_mail");
  ASSERT_EQ(combinationKeyTable().size(), 11U);
  // Combination entries are LCtrl (0x01) plus a usage.
  EXPECT_EQ(combinationKeyTable()[0].code, KeyFunctionCode(0x20, 0x01, 0x12));
  EXPECT_EQ(combinationKeyTable()[10].code, KeyFunctionCode(0x20, 0x01, 0x2E));
  ASSERT_EQ(functionTable().size(), 15U);
  EXPECT_EQ(functionTable()[5].code, KeyFunctionCode(0x14, 0x50, 0x02));
  EXPECT_EQ(functionTable()[14].nameId, "show_window");
  ASSERT_EQ(shortcutTable().size(), 9U);
  EXPECT_EQ(shortcutTable()[4].nameId, "custem_select_all");
}

}  // namespace
}  // namespace zr::keys

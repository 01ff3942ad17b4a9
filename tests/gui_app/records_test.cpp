// The pure pieces the window's outside interfaces rest on: the power panel's reading of the
// status bytes, the game-event lighting records and the page summary texts.

#include <gtest/gtest.h>

#include <vector>

#include "app/device_summary.h"
#include "app/game_events.h"
#include "app/power_display.h"

namespace zr::app {
namespace {

TEST(PowerDisplay, ReadsLevelChargeStateWirelessAndPhone) {
  struct Case {
    int type;
    std::vector<uint8_t> bytes;
    int level;
    bool levelShown;
    ChargeState charge;
    bool wireless;
    bool phoneShown;
    PhoneOnPad phone;
  };
  // In this table, charge byte 0, 1 and 2 reads as battery, charging and full and 7 as unknown, a
  // level of 250 is capped at 100, type 3 shows the phone (last byte 2 gives Samsung, 9 none), and
  // empty input reads as level 0 on battery.
  const Case cases[] = {
      {2, {85, 0, 0, 0, 0, 0}, 85, true, ChargeState::OnBattery, false, false, PhoneOnPad::None},
      {6,
       {40, 1, 0, 1, 0, 0},
       40,
       false,
       ChargeState::WirelessCharging,
       true,
       false,
       PhoneOnPad::None},  // receiver mouse counts as a mouse
      {2, {40, 1, 0, 0, 0, 0}, 40, true, ChargeState::Charging, false, false, PhoneOnPad::None},
      {1, {100, 2, 0, 1, 0, 0}, 100, true, ChargeState::Full, false, false, PhoneOnPad::None},
      {3, {50, 0, 0, 0, 0, 2}, 50, true, ChargeState::OnBattery, false, true, PhoneOnPad::Samsung},
      {3, {50, 0, 0, 0, 0, 9}, 50, true, ChargeState::OnBattery, false, true, PhoneOnPad::None},
      {2, {250, 7}, 100, true, ChargeState::Unknown, false, false, PhoneOnPad::None},
      {3, {}, 0, true, ChargeState::OnBattery, false, true, PhoneOnPad::None},  // short input
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " bytes " << c.bytes.size());
    const PowerDisplay d = powerDisplay(c.type, c.bytes);
    EXPECT_EQ(d.level, c.level);
    EXPECT_EQ(d.levelShown, c.levelShown);
    EXPECT_EQ(d.charge, c.charge);
    EXPECT_EQ(d.wirelessShown, c.wireless);
    EXPECT_EQ(d.phoneShown, c.phoneShown);
    EXPECT_EQ(d.phone, c.phone);
  }
}

TEST(GameEvents, StartSavesTheModeAndEveryEventSetsTheNewOne) {
  profiles::LightInfoRecord current;
  current.mode = 7;
  current.oldLedMode = 3;
  current.red = 9;

  // Event 0 is a start: the mode is the low byte of 0x10C, that is 0x0C, the current mode 7 is
  // saved in oldLedMode, and fields such as red carry over.
  const auto start = gameEventRecord(current, 0, 0x10C);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->mode, 0x0C);  // low byte of lParam
  EXPECT_EQ(start->oldLedMode, 7);
  EXPECT_EQ(start->red, 9);

  const auto death = gameEventRecord(current, 2, 4);
  ASSERT_TRUE(death);
  EXPECT_EQ(death->mode, 4);
  EXPECT_EQ(death->oldLedMode, 3);  // only a start saves the mode

  // A start from mode 0 or 21 saves 1 instead of the current mode.
  for (uint8_t mode : {uint8_t{0}, uint8_t{21}}) {
    current.mode = mode;
    EXPECT_EQ(gameEventRecord(current, 0, 5)->oldLedMode, 1) << int(mode);
  }
  // Events outside the handled range, such as 3 and -1, give no record.
  EXPECT_FALSE(gameEventRecord(current, 3, 5));
  EXPECT_FALSE(gameEventRecord(current, -1, 5));

  current.mode = 12;
  current.oldLedMode = 6;
  // Restoring takes the mode back from oldLedMode, 6 here.
  EXPECT_EQ(restoredRecord(current).mode, 6);
}

TEST(DeviceSummary, FormatsFirmwareIdsAndInformation) {
  EXPECT_EQ(firmwareText(0x0105), QStringLiteral("V0105"));
  // Firmware digits are lower case and the USB ids upper case; a zero firmware shows a dash.
  EXPECT_EQ(firmwareText(0x1A2B), QStringLiteral("V1a2b"));
  EXPECT_EQ(firmwareText(0), QStringLiteral("—"));
  EXPECT_EQ(usbIdText(0x294B, 0x2004), QStringLiteral("294B:2004"));
  std::vector<uint8_t> info(18, 0xAB);
  info[17] = 0x01;
  // By default 17 bytes go on a line, so 18 bytes split 17 and 1; a width of 12 splits them 12 and
  // 6.
  EXPECT_EQ(infoHexText(info),
            QStringLiteral("AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB\n01"));
  EXPECT_EQ(infoHexText(info, 12),
            QStringLiteral("AB AB AB AB AB AB AB AB AB AB AB AB\nAB AB AB AB AB 01"));
}

}  // namespace
}  // namespace zr::app

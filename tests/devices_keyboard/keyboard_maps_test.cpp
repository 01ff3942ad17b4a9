// Key maps and the attach read: which slot each key position and light position gets.

#include <gtest/gtest.h>

#include "core/devices/keyboard_key_maps.h"
#include "keyboard_fixture.h"

namespace zr::devices::testing {
namespace {

using keyboard::kNoSlot;

// A table of `slots` slots holding the default code of position positionAt(k) at slot k.
std::vector<uint8_t> tableOf(std::size_t slots, const std::function<int(std::size_t)>& positionAt) {
  // Each slot takes 3 bytes, and every byte starts as 0xEE. Only slots whose callback result is
  // non-negative receive a default code, so all other slots keep the filler.
  std::vector<uint8_t> table(3 * slots, 0xEE);
  for (std::size_t k = 0; k < slots; ++k) {
    const int p = positionAt(k);
    if (p >= 0) {
      const auto& code = keyboard::defaultKeyCodes()[static_cast<std::size_t>(p)];
      // The code for slot k goes to bytes 3k to 3k+2. For example, slot 2 is written at bytes 6 to
      // 8.
      std::copy(code.begin(), code.end(), table.begin() + static_cast<long>(3 * k));
    }
  }
  return table;
}

// Right shift is position 95. When the table has more than 82 slots it maps to slot 82, wherever
// its code was found. Otherwise it maps to the slot where its code sits.
TEST(KeyboardKeyMaps, RightShiftTakesSlot82OnlyWhenTheKeyboardHasIt) {
  struct Case {
    std::size_t slots;
    std::size_t rightShiftAt;
    int16_t expected;
  };
  // Trace of the cases: 126 and 83 slots give 82 whether the code is at 90, 82 or 10. With 82
  // slots there is no slot 82, so the code's own slot 10 is kept. With 60 slots, slot 59 is kept.
  for (const Case c : {Case{126, 90, 82}, Case{126, 82, 82}, Case{83, 10, 82}, Case{82, 10, 10},
                       Case{60, 59, 59}}) {
    const auto table =
        tableOf(c.slots, [&](std::size_t k) { return k == c.rightShiftAt ? 95 : -1; });
    const keyboard::KeyMaps maps = keyboard::buildKeyMaps(table, c.slots);
    EXPECT_EQ(maps.keyMap[95], c.expected)
        << c.slots << " slots, right shift at " << c.rightShiftAt;
  }
  // Not found at all: no slot, even though slot 82 exists.
  const auto none = tableOf(126, [](std::size_t) { return -1; });
  // The right-shift rule only applies once the code is found. An absent code is not moved to 82.
  EXPECT_EQ(keyboard::buildKeyMaps(none, 126).keyMap[95], kNoSlot);
}

TEST(KeyboardKeyMaps, FirstMatchingSlotLightsExceptSlot71AndTooLargeTablesGiveNothing) {
  // Identity layout: position p at slot p, Esc (position 0) also at slot 100.
  const auto table = tableOf(126, [](std::size_t k) { return k == 100 ? 0 : static_cast<int>(k); });
  const keyboard::KeyMaps maps = keyboard::buildKeyMaps(table, 126);
  EXPECT_EQ(maps.keyMap[0], 0);
  EXPECT_EQ(maps.keyMap[19], 18);  // positions 18-20 share the empty code 20 00 00
  EXPECT_EQ(maps.keyMap[71], 71);
  // The key map keeps slot 71, but the light map leaves that position without a slot.
  EXPECT_EQ(maps.lightMap[71], kNoSlot);
  EXPECT_EQ(maps.lightMap[70], 70);
  // The light map follows the same right-shift rule as the key map.
  EXPECT_EQ(maps.lightMap[95], 82);

  // A table of 171 slots is refused as a whole. Every entry in both maps is kNoSlot, even though
  // the codes repeat validly.
  const auto big = tableOf(171, [](std::size_t k) { return static_cast<int>(k % 126); });
  const keyboard::KeyMaps refused = keyboard::buildKeyMaps(big, 171);
  for (std::size_t p = 0; p < keyboard::kKeyPositions; ++p) {
    EXPECT_EQ(refused.keyMap[p], kNoSlot);
    EXPECT_EQ(refused.lightMap[p], kNoSlot);
  }
}

// Positions are remapped before their bit is set: position p lights bit q / 21 of byte q % 21. For
// example, position 62 becomes q = 75 = 21 × 3 + 12, which is byte 12, bit 3.
TEST(KeyboardKeyMaps, LightMapBitsFollowTheRemappedPositions) {
  keyboard::SlotMap lights;
  lights.fill(0);
  const auto only = [](std::size_t wanted) {
    return [wanted](std::size_t i) { return i == wanted; };
  };
  // position -> (byte, bit) of q = 21 * bit + byte
  struct Case {
    std::size_t position;
    std::size_t byte;
    int bit;
  };
  for (const Case c : {Case{0, 0, 0}, Case{13, 14, 0}, Case{62, 12, 3}, Case{77, 18, 3},
                       Case{95, 13, 4}, Case{102, 1, 4}, Case{119, 20, 2}, Case{125, 20, 5}}) {
    const auto bytes = keyboard::buildLightMapBytes(lights, only(c.position), false);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      // Exactly one bit in the whole array may be set for each chosen position.
      EXPECT_EQ(bytes[i], i == c.byte ? 1 << c.bit : 0)
          << "position " << c.position << " byte " << i;
    }
  }
  // Position 500 matches nothing, so no key bit is set. Even so, passing true forces bytes 16 and
  // 17 to 0xFF.
  const auto bright = keyboard::buildLightMapBytes(lights, only(500), true);
  EXPECT_EQ(bright[16], 0xFF);
  EXPECT_EQ(bright[17], 0xFF);
}

using KeyboardAttach = KeyboardFixture;

TEST_F(KeyboardAttach, ReadsInfoTablesAndSettingsInOrderAndMapsEveryKey) {
  // onAttached returns 1 on success. On failure, the recorded failure texts are printed to explain
  // why.
  ASSERT_EQ(model().onAttached(), 1) << ::testing::PrintToString(failures_.entries());
  // 378 bytes in 56-byte chunks need 7 requests (6 × 56 + 42). The 126-byte secondary table needs
  // 3 (2 × 56 + 14). These counts match the runs of seven and three repeated codes.
  const std::vector<int> expected = {0x01, 0x03, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07,
                                     0x07, 0x1B, 0x1B, 0x1B, 0x02, 0x05, 0x05};
  EXPECT_EQ(commandCodes(), expected);
  // 126 slots: 378 bytes in 56-byte chunks; the secondary table is a third of that.
  const auto reads = requestsOf(protocol::Command::ReadKeyTable);
  std::size_t total = 0;
  for (const auto& r : reads) {
    total += r[protocol::kLengthByte];
  }
  // 378 is 126 slots × 3 bytes.
  EXPECT_EQ(total, 378u);
  const auto settings = requestsOf(protocol::Command::ReadBlock);
  // A 1-byte read comes first and the 26-byte settings block second.
  EXPECT_EQ(settings[0][protocol::kLengthByte], 1);
  EXPECT_EQ(settings[1][protocol::kLengthByte], 26);

  EXPECT_EQ(model().slotCount(), 126);
  const keyboard::KeyMaps maps = model().keyMaps();
  for (std::size_t p : {0u, 16u, 43u, 84u, 108u, 120u, 125u}) {
    EXPECT_EQ(maps.keyMap[p], simSlotOf(p)) << "position " << p;
  }
  // With 126 slots, right shift is forced to 82 rather than the simulator's own slot for position
  // 95.
  EXPECT_EQ(maps.keyMap[95], 82);
}

TEST_F(KeyboardAttach, MapsAreClearedWholeOnEveryAttach) {
  ASSERT_EQ(model().onAttached(), 1);
  ASSERT_EQ(model().keyMaps().keyMap[125], simSlotOf(125));
  // Slot 125 must sit at or above 60, so that shrinking the table to 60 slots has to drop it.
  ASSERT_GE(simSlotOf(125), 60);
  // The keyboard now reports 60 slots: nothing may point at a slot it no longer has.
  ASSERT_TRUE(device().setDeviceInfoByte(sim::kInfoKeySlots, 60));
  ASSERT_EQ(model().readDeviceTables(), 1);
  const keyboard::KeyMaps maps = model().keyMaps();
  for (std::size_t p = 0; p < keyboard::kKeyPositions; ++p) {
    // kNoSlot must itself compare below 60, because position 125 is required to be kNoSlot.
    EXPECT_LT(maps.keyMap[p], 60);
    EXPECT_LT(maps.lightMap[p], 60);
  }
  EXPECT_EQ(maps.keyMap[125], kNoSlot);
}

TEST_F(KeyboardAttach, TooManySlotsMeanNoTableReadNoFrameAndNoTableWrite) {
  ASSERT_TRUE(device().setDeviceInfoByte(sim::kInfoKeySlots, 171));
  // The slot count is checked before any table read, so no ReadKeyTable request goes out.
  EXPECT_EQ(model().readDeviceTables(), protocol::kResultInvalidArgument);
  EXPECT_TRUE(requestsOf(protocol::Command::ReadKeyTable).empty());
  EXPECT_FALSE(model().tablesUsable());

  // Mode 29 is a music mode. Even with a colour set, neither a lighting frame nor a key-table
  // write may be sent while the tables are unusable.
  editProfile([](Json::Value& s) { s["LightInfo"]["SelectItem"] = 29; });
  model().setLedColour(0, 0xFF0000FF);
  EXPECT_NE(model().renderLighting(), 1);
  EXPECT_NE(model().writeKeyTableForProfile(0), 1);
  EXPECT_TRUE(requestsOf(protocol::Command::LightingFrame).empty());
  EXPECT_TRUE(requestsOf(protocol::Command::WriteKeyTable).empty());
  EXPECT_FALSE(failures_.entries().empty());
}

TEST_F(KeyboardAttach, FailedInformationReadLeavesEmptyMapsAndReportsIt) {
  device().updateFaults([](sim::FaultKnobs& k) {
    k.statusOverrideReplies = -1;
    k.statusOverride = 0xFF;
  });
  // Every reply carries status 0xFF. The read must fail with a status error, leave the key map
  // empty and record the status byte in the failure text.
  EXPECT_EQ(model().readDeviceTables(), protocol::kResultStatusError);
  EXPECT_EQ(model().keyMaps().keyMap[0], kNoSlot);
  ASSERT_FALSE(failures_.entries().empty());
  EXPECT_NE(failures_.entries().back().find("0xFF"), std::string::npos)
      << failures_.entries().back();
}

}  // namespace
}  // namespace zr::devices::testing

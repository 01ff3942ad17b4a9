// Key tables with macros, the macro capacity rule, applying a profile, lighting frames, the
// per-key light map and the power status.

#include <gtest/gtest.h>

#include "core/devices/profile_application.h"
#include "core/lighting/led_colour.h"
#include "keyboard_fixture.h"

namespace zr::devices::testing {
namespace {

using KeyboardKeys = KeyboardFixture;

// Puts the macro number in bits 8..15 above 0x700000, leaving the low byte for a play mode; e.g.
// macroCode(2) | 0x03 = 0x700203.
constexpr uint32_t macroCode(uint8_t number) {
  return 0x700000U | static_cast<uint32_t>(number) << 8;
}

void assign(Json::Value& s, std::size_t position, uint32_t code) {
  s["KeyList"][static_cast<Json::ArrayIndex>(position)]["Assignment"] = code;
}

// Returns the three bytes of one key-table slot. The slot must be non-negative and inside the
// table, so simSlotOf must have found the position.
std::array<uint8_t, 3> slotBytes(const std::vector<uint8_t>& table, int slot) {
  const auto at = static_cast<std::size_t>(3 * slot);
  return {table[at], table[at + 1], table[at + 2]};
}

TEST_F(KeyboardKeys, MacrosAreRenumberedInFirstUseOrderAndMissingOnesFallBack) {
  // Adds macros 0, 1 and 2, with two events each.
  for (int i = 0; i < 3; ++i) {
    addMacro(2);
  }
  editProfile([](Json::Value& s) {
    assign(s, 0, macroCode(2));
    assign(s, 1, macroCode(0) | 0x03);  // play mode 3 survives the renumbering
    assign(s, 2, macroCode(2));
    assign(s, 3, macroCode(7));  // no macro 7
  });
  ASSERT_EQ(model().onAttached(), 1);
  // After attaching, the used macros follow first use: key 0 brings 2, key 1 brings 0, key 2
  // repeats 2, and the missing 7 is left out.
  EXPECT_EQ(model().listMacrosUsed(), (std::vector<std::string>{"2", "0"}));

  device().clearPacketLog();
  const ApplyOutcome outcome = writeKeysToDevice(model());
  ASSERT_TRUE(outcome.ok()) << describeOutcome(outcome);
  // Only the two distinct macros in use are written, not all three stored.
  EXPECT_EQ(outcome.macrosWritten, 2u);
  // Macro image first, then the key table.
  const auto codes = commandCodes();
  const auto macroAt = std::find(codes.begin(), codes.end(), 0x15);
  const auto tableAt = std::find(codes.begin(), codes.end(), 0x09);
  ASSERT_NE(macroAt, codes.end());
  ASSERT_NE(tableAt, codes.end());
  EXPECT_LT(macroAt, tableAt);
  const auto image = payloadOf(protocol::Command::WriteMacroImage);
  ASSERT_GE(image.size(), 6u);
  EXPECT_EQ(image[0], 0xAA);
  EXPECT_EQ(image[1], 0x55);
  EXPECT_EQ(image[4], 2);  // two blocks

  const auto table = keyTableMemory();
  // On the device, macro 2 became 0 and macro 0 became 1. Keys 0 and 2 carry 70 00 00, and key 1
  // carries 70 01 03 with its mode byte kept. Key 3, whose macro is missing, carries a non-macro
  // code instead.
  EXPECT_EQ(slotBytes(table, simSlotOf(0)), (std::array<uint8_t, 3>{0x70, 0x00, 0x00}));
  EXPECT_EQ(slotBytes(table, simSlotOf(1)), (std::array<uint8_t, 3>{0x70, 0x01, 0x03}));
  EXPECT_EQ(slotBytes(table, simSlotOf(2)), (std::array<uint8_t, 3>{0x70, 0x00, 0x00}));
  EXPECT_EQ(slotBytes(table, simSlotOf(3)), (std::array<uint8_t, 3>{0x20, 0x00, 0x3C}));
  EXPECT_EQ(slotBytes(table, 82), (std::array<uint8_t, 3>{0x20, 0x20, 0x00}));
  // The profile keeps its own numbers.
  EXPECT_EQ(model().assignments()[0].currentCode(), macroCode(2));
}

TEST_F(KeyboardKeys, MacroImageTooLargeStopsBeforeTheKeyTable) {
  ASSERT_TRUE(device().setDeviceInfoByte(sim::kInfoMacroUnits, 1));  // 128 bytes
  addMacro(30);                                                      // 16 + 2 + 4 + 120 = 142 bytes
  editProfile([](Json::Value& s) { assign(s, 5, macroCode(0)); });
  ASSERT_EQ(model().onAttached(), 1);
  device().clearPacketLog();
  const std::string before = profileText();

  const ApplyOutcome outcome = applyProfile(model());
  EXPECT_EQ(outcome.status, ApplyStatus::MacrosDoNotFit);
  // The 14 bytes over capacity are turned into whole events by (14 >> 2) + 1 = 4.
  EXPECT_EQ(outcome.excessEvents, ((142u - 128u) >> 2) + 1);
  // The capacity check stops the apply before any key data goes out: no image and no key table.
  // Only the settings block, written first, reached the device, and the profile file is unchanged.
  EXPECT_TRUE(requestsOf(protocol::Command::WriteMacroImage).empty());
  EXPECT_TRUE(requestsOf(protocol::Command::WriteKeyTable).empty());
  EXPECT_EQ(requestsOf(protocol::Command::WriteBlock).size(), 1u);  // the settings went out
  EXPECT_EQ(profileText(), before);
}

TEST_F(KeyboardKeys, MacroImageExactlyAtCapacityIsWritten) {
  ASSERT_TRUE(device().setDeviceInfoByte(sim::kInfoMacroUnits, 1));
  addMacro(27);  // 16 + 2 + 4 + 108 = 130 bytes: two over
  editProfile([](Json::Value& s) { assign(s, 5, macroCode(0)); });
  ASSERT_EQ(model().onAttached(), 1);
  EXPECT_EQ(model().writeMacros(model().listMacrosUsed()), 1);

  macro::MacroStore store(folder());
  ASSERT_TRUE(
      store.saveEvents(0, std::vector<macro::MacroEvent>(26, macro::MacroEvent{"down", 10, 4, "5"}))
          .ok);  // 126 bytes
  EXPECT_EQ(model().writeMacros(model().listMacrosUsed()), 0);
  EXPECT_EQ(requestsOf(protocol::Command::WriteMacroImage).size(), 3u);
}

TEST_F(KeyboardKeys, AnUnusableKeySlotCountRefusesTheMacroDownload) {
  addMacro(2);
  // More slots than a key table holds: the tables cannot be read, so nothing may be sent.
  ASSERT_TRUE(device().setDeviceInfoByte(sim::kInfoKeySlots, 200));
  device().clearPacketLog();
  EXPECT_EQ(model().writeMacros(std::vector<std::string>{"0"}), protocol::kResultInvalidArgument);
  EXPECT_TRUE(requestsOf(protocol::Command::WriteMacroImage).empty());
}

TEST_F(KeyboardKeys, ApplyWritesSettingsThenMacrosThenTheKeyTable) {
  addMacro(3);
  editProfile([](Json::Value& s) { assign(s, 40, macroCode(0)); });
  device().clearPacketLog();
  const ApplyOutcome outcome = applyProfile(model());
  ASSERT_TRUE(outcome.ok()) << describeOutcome(outcome)
                            << ::testing::PrintToString(failures_.entries());
  std::vector<int> writes;
  // Consecutive repeats collapse, since one write can span several packets. The order of first
  // appearance must be settings block, macro image, key table.
  for (int c : commandCodes()) {
    if (c == 0x06 || c == 0x15 || c == 0x09) {
      if (writes.empty() || writes.back() != c) {
        writes.push_back(c);
      }
    }
  }
  EXPECT_EQ(writes, (std::vector<int>{0x06, 0x15, 0x09}));
  const auto codes = commandCodes();
  EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 3), (std::vector<int>{1, 6, 2}));
}

TEST_F(KeyboardKeys, KeyTableWriteFailureIsReported) {
  ASSERT_EQ(model().onAttached(), 1);
  // The status override makes the key-table write fail with kResultStatusError, which
  // writeKeysToDevice reports as KeyTableFailed.
  device().updateFaults([](sim::FaultKnobs& k) {
    k.statusOverride = 0xFF;
    k.statusOverrideReplies = -1;
  });
  EXPECT_EQ(model().writeKeyTableForProfile(0), protocol::kResultStatusError);
  EXPECT_EQ(writeKeysToDevice(model()).status, ApplyStatus::KeyTableFailed);
}

TEST_F(KeyboardKeys, ValidateRestoresKeysWhoseMacroIsGone) {
  addMacro(1);
  editProfile([](Json::Value& s) {
    assign(s, 7, macroCode(0));
    assign(s, 8, macroCode(1));
  });
  // Only macro 0 exists. Key 7 keeps its code, while key 8, pointing at macro 1, goes back to its
  // default.
  ASSERT_EQ(model().validateMacroReferences(), 1);
  const auto keys = model().assignments();
  EXPECT_EQ(keys[7].currentCode(), macroCode(0));
  EXPECT_EQ(keys[8].currentCode(), keys[8].defaultCode());
}

TEST_F(KeyboardKeys, MusicModeFrameGoesOutInSlotOrderOtherModesSendNothing) {
  ASSERT_EQ(model().onAttached(), 1);
  editProfile([](Json::Value& s) { s["LightInfo"]["SelectItem"] = 1; });
  model().setLedColour(0, lighting::packLedColour({200, 100, 50, 128}));
  // Mode 1 sends no frame, yet renderLighting still returns 1.
  EXPECT_EQ(model().renderLighting(), 1);
  EXPECT_TRUE(requestsOf(protocol::Command::LightingFrame).empty());

  editProfile([](Json::Value& s) { s["LightInfo"]["SelectItem"] = 29; });
  model().setLedColour(0, lighting::packLedColour({200, 100, 50, 128}));
  model().setLedColour(95, lighting::packLedColour({255, 255, 255, 255}));
  ASSERT_EQ(model().renderLighting(), 1);
  const auto frame = payloadOf(protocol::Command::LightingFrame);
  // 378 bytes is 126 positions times 3, sent in key-table slot order, so LED 0 is found at its
  // simulated slot rather than at byte 0.
  ASSERT_EQ(frame.size(), 378u);
  const auto at = static_cast<std::size_t>(3 * simSlotOf(0));
  EXPECT_EQ(std::vector<uint8_t>(frame.begin() + static_cast<long>(at),
                                 frame.begin() + static_cast<long>(at + 3)),
            (std::vector<uint8_t>{100, 50, 25}));
  // 254 is 255·255/256, the scaled white of LED 95, the only white LED.
  EXPECT_EQ(frame[3 * 82], 254);

  model().setHostLighting(0);
  device().clearPacketLog();
  // With host lighting off, no request of any kind goes out.
  EXPECT_EQ(model().renderLighting(), 1);
  EXPECT_TRUE(device().commandRequests().empty());
}

TEST_F(KeyboardKeys, PaintedKeysMakeThePerKeyLightMap) {
  ASSERT_EQ(model().onAttached(), 1);
  editProfile([](Json::Value& s) {
    s["LightInfo"]["SelectItem"] = 21;
    s["LightInfo"]["Red"] = 255;
    s["LightInfo"]["Green"] = 0;
    s["LightInfo"]["Blue"] = 0;
  });
  editProfile([](Json::Value& s) {
    // Emptying group 0 leaves every key unlit before painting starts.
    s["CustomLightMode"]["LightColorInfo"][0] = Json::Value(Json::arrayValue);  // every key out
  });
  ASSERT_EQ(model().setKeyLight(13), 1);
  ASSERT_EQ(model().setKeyLight(95), 1);
  // Each setKeyLight writes the whole map once, so two calls give two requests, and the second
  // holds both keys.
  const auto maps = requestsOf(protocol::Command::WriteIndexedData);
  ASSERT_EQ(maps.size(), 2u);
  std::vector<uint8_t> expected(21, 0);
  expected[14] = 0x01;  // position 13 -> 14
  expected[13] = 0x10;  // position 95 -> 97
  EXPECT_EQ(dataOf(maps[1]), expected);
  EXPECT_EQ(maps[1][protocol::kOffsetLowByte], 0);

  // With the bright button in use, byte 16 of the map has all bits set.
  model().setBrightButtonUsed(true);
  ASSERT_EQ(model().writeLightMap(), 1);
  const auto bright = dataOf(requestsOf(protocol::Command::WriteIndexedData).back());
  ASSERT_EQ(bright.size(), 21u);
  EXPECT_EQ(bright[16], 0xFF);
  // Other modes do not paint.
  editProfile([](Json::Value& s) { s["LightInfo"]["SelectItem"] = 1; });
  EXPECT_EQ(model().setKeyLight(3), protocol::kResultInvalidArgument);
}

// Painting starts from the colours the profile holds, not from the LED buffer that the
// animation fills with colours scaled to the brightness: the keys not painted keep theirs. A
// write the keyboard refuses leaves the profile's colours as they were.
TEST_F(KeyboardKeys, PaintingKeepsTheOtherKeysColoursAndAFailedWriteChangesNothing) {
  ASSERT_EQ(model().onAttached(), 1);
  editProfile([](Json::Value& s) {
    s["LightInfo"]["SelectItem"] = 21;
    s["LightInfo"]["Light"] = 1;
    Json::Value& group = s["CustomLightMode"]["LightColorInfo"][0];
    group = Json::Value(Json::arrayValue);
    Json::Value lit(Json::objectValue);
    lit["Red"] = 200;
    lit["Green"] = 100;
    lit["Blue"] = 40;
    lit["Alpha"] = 255;
    group[13] = lit;
  });
  // What the animation leaves in the buffer at a low brightness.
  for (int i = 0; i < 126; ++i) {
    // The buffer holds colours unlike the profile's, so a result copied from the buffer would show
    // up as 50, 25, 10.
    model().setLedColour(i, lighting::packLedColour(lighting::LedColour{50, 25, 10, 0xFF}));
  }
  // Key 20 becomes blue. Key 21, painted all zero, ends up equal to the default colour and sets
  // nothing in the map.
  const devices::KeyPaint painted[] = {{20, 0, 0, 255}, {21, 0, 0, 0}};
  ASSERT_EQ(model().paintKeys(painted), 1);
  auto colours = model().customLightColours();
  ASSERT_EQ(colours.size(), 126u);
  EXPECT_EQ(colours[13], (profiles::CustomLightColor{200, 100, 40, 255}));
  EXPECT_EQ(colours[20], (profiles::CustomLightColor{0, 0, 255, 255}));
  EXPECT_EQ(colours[21], (profiles::CustomLightColor{}));
  EXPECT_EQ(colours[22], (profiles::CustomLightColor{}));
  // Only keys 13 and 20 set map bytes.
  std::vector<uint8_t> expected(21, 0);
  expected[14] = 0x01;  // position 13 -> 14
  expected[20] = 0x01;  // position 20
  EXPECT_EQ(dataOf(requestsOf(protocol::Command::WriteIndexedData).back()), expected);

  // With replies dropped the write fails. Neither the clearing of key 13 nor key 30's new colour
  // reaches the profile.
  device().updateFaults([](sim::FaultKnobs& k) { k.dropReplies = -1; });
  const devices::KeyPaint refused[] = {{13, 0, 0, 0}, {30, 9, 9, 9}};
  EXPECT_NE(model().paintKeys(refused), 1);
  colours = model().customLightColours();
  EXPECT_EQ(colours[13], (profiles::CustomLightColor{200, 100, 40, 255}));
  EXPECT_EQ(colours[30], (profiles::CustomLightColor{}));
  device().updateFaults([](sim::FaultKnobs& k) { k.dropReplies = 0; });
  // Out of range or no keys: nothing is written.
  const devices::KeyPaint outside[] = {{126, 1, 1, 1}};
  device().clearPacketLog();
  // Position 126 is past the 126 keys, and an empty list has nothing to paint. Both are refused
  // before any map is written.
  EXPECT_EQ(model().paintKeys(outside), protocol::kResultInvalidArgument);
  EXPECT_EQ(model().paintKeys({}), protocol::kResultInvalidArgument);
  EXPECT_TRUE(requestsOf(protocol::Command::WriteIndexedData).empty());
}

TEST_F(KeyboardKeys, PowerStatusCarriesTheConnection) {
  ASSERT_EQ(model().readPowerStatus(), 1);
  const auto power = failures_.power();
  ASSERT_EQ(power.size(), kPowerStatusSize);
  // A cable keyboard reports 0 in byte 3; through the receiver the same byte is 1.
  EXPECT_EQ(power[3], 0);
  EXPECT_EQ(power[0], 100);  // battery level
  EXPECT_EQ(power[1], 2);    // charged
  device().updateFaults([](sim::FaultKnobs& k) { k.dropReplies = -1; });
  EXPECT_EQ(model().readPowerStatus(), protocol::kResultNoReply);
}

TEST_F(KeyboardKeys, ThroughTheReceiverTheLinkIsCheckedAndNoFramesAreSent) {
  open(sim::SimProduct::KeyboardReceiver);
  // Through the receiver, isLinkUp asks the device, and it turns 0 once the device goes offline.
  EXPECT_EQ(model().isLinkUp(), 1);
  ASSERT_EQ(model().onAttached(), 1);
  editProfile([](Json::Value& s) { s["LightInfo"]["SelectItem"] = 29; });
  device().clearPacketLog();
  // Mode 29 would send a frame on a cable. Through the receiver nothing is sent, and the call
  // still succeeds.
  EXPECT_EQ(model().renderLighting(), 1);
  EXPECT_TRUE(device().commandRequests().empty());
  ASSERT_EQ(model().readPowerStatus(), 1);
  EXPECT_EQ(failures_.power()[3], 1);
  device().setOnline(false);
  EXPECT_EQ(model().isLinkUp(), 0);
}

TEST_F(KeyboardKeys, SyncCodesSwitchTheHardwareProfileAndReadBack) {
  model().setDutyTimings([] {
    DutyTimings t;
    // A 1 ms syncFast keeps sync handling short enough for eventually to catch it.
    t.syncFast = 1ms;
    return t;
  }());
  ASSERT_EQ(model().onAttached(), 1);
  model().receiveSyncCode(0x1003);
  // The profile switch happens asynchronously, hence the polling.
  EXPECT_TRUE(eventually([&] { return model().activeHardwareProfile() == 3; }));
  // Byte 1 of settings memory is set to 12, and the read-back code makes the model take its light
  // mode from there.
  setSettingsBytes(0, {0, 12});
  model().receiveSyncCode(kSyncReadBack);
  EXPECT_TRUE(eventually([&] { return model().lightInfo().mode == 12; }));
}

TEST_F(KeyboardKeys, RestoreDefaultsReplacesTheSectionAndSavesIt) {
  editProfile([](Json::Value& s) {
    assign(s, 0, 0x200004);
    s["LightInfo"]["SelectItem"] = 9;
  });
  // Restoring defaults undoes both edits, in the model and in the saved file: mode 1 and key 0's
  // default 0x200029.
  ASSERT_EQ(model().restoreDefaults(), 1);
  EXPECT_EQ(model().lightInfo().mode, 1);
  Json::Value stored = profiles::CJsonFile().Read(profileFile())["Device"][0];
  EXPECT_EQ(stored["LightInfo"]["SelectItem"].asInt(), 1);
  EXPECT_EQ(stored["KeyList"][0]["Assignment"].asUInt(), 0x200029U);
}

}  // namespace
}  // namespace zr::devices::testing

// The 26-byte settings block: written from the profile, read back into it, and failures that
// must change nothing.

#include <gtest/gtest.h>

#include "keyboard_fixture.h"

namespace zr::devices::testing {
namespace {

using KeyboardSettings = KeyboardFixture;

// Gives every lighting and system field a known value, so that each byte of the written block can
// be predicted.
void setLighting(Json::Value& s, int mode) {
  Json::Value& l = s["LightInfo"];
  l["SelectItem"] = mode;
  l["Light"] = 3;
  l["Speed"] = 1;
  l["Fx"] = 1;
  l["MultiColor"] = 0;
  l["Red"] = 10;
  l["Green"] = 20;
  l["Blue"] = 30;
  l["ZZCCLedMode"] = 2;
  l["CustomGroup"] = 3;
  Json::Value& sys = s["SystemStages"];
  sys["WinFlag"] = 1;
  sys["WFlag"] = 1;
  sys["Key6Flag"] = 0;
  sys["PollingRate"] = 2;
  sys["Repeat"] = 33;
  sys["RepeatDelay"] = 3;
}

TEST_F(KeyboardSettings, BlockFromTheProfileBytesExactAtOffsetZero) {
  editProfile([](Json::Value& s) { setLighting(s, 5); });
  ASSERT_EQ(model().writeSettings(0, 0, 0, 0, 0), 1);
  // Traced from setLighting: byte 1 is mode 5, byte 2 is brightness 3, and byte 3 is 4 − speed 1 =
  // 3. Byte 4 is Fx, byte 18 is ZZCCLedMode, bytes 19 to 22 are W, 6-key, Windows lock and polling
  // rate, and byte 25 is CustomGroup. Red, green and blue (10, 20, 30) and Repeat do not appear.
  const std::vector<uint8_t> expected = {0, 5, 3, 3, 1, 0, 0, 180, 255, 0, 0, 0, 0,
                                         0, 0, 0, 0, 0, 2, 1, 0,   1,   2, 0, 0, 3};
  const auto writes = requestsOf(protocol::Command::WriteBlock);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(dataOf(writes[0]), expected);
  // The raw request bytes are read as a Packet so the offset helper can decode them. Profile 0
  // starts at offset 0.
  EXPECT_EQ(protocol::packetOffset(*reinterpret_cast<const protocol::Packet*>(writes[0].data())),
            0);
  EXPECT_EQ(commandCodes(), (std::vector<int>{0x01, 0x06, 0x02}));
  const auto memory = settingsMemory();
  // The simulated keyboard stores exactly what was sent.
  EXPECT_EQ(std::vector<uint8_t>(memory.begin(), memory.begin() + 26), expected);
}

TEST_F(KeyboardSettings, MusicModesAreSentAsKeepYourModeAndProfilesAt64ByteSpacing) {
  for (const int mode : {29, 30}) {
    editProfile([mode](Json::Value& s) { setLighting(s, mode); });
    device().clearPacketLog();
    // Hardware profile 2 is written at offset 2 × 64 = 128.
    ASSERT_EQ(model().writeSettings(2, 0, 0, 0, 0), 1);
    const auto writes = requestsOf(protocol::Command::WriteBlock);
    ASSERT_EQ(writes.size(), 1u);
    const auto data = dataOf(writes[0]);
    ASSERT_EQ(data.size(), 26u);
    // Both music modes are written as 0xFE instead of their own mode number.
    EXPECT_EQ(data[1], 0xFE) << mode;
    EXPECT_EQ(writes[0][protocol::kOffsetLowByte], 128);
  }
}

TEST_F(KeyboardSettings, ModeWithoutAnEffectCodeIsRefusedBeforeAnythingIsSent) {
  editProfile([](Json::Value& s) { s["LightInfo"]["SelectItem"] = 200; });
  // Mode 200 has no effect code, so the call fails before any packet is built.
  EXPECT_EQ(model().writeSettings(0, 0, 0, 0, 0), protocol::kResultInvalidArgument);
  EXPECT_TRUE(device().commandRequests().empty());
}

TEST_F(KeyboardSettings, ReadBackTakesTheActiveProfilesBlockAndKeepsTheUsersColour) {
  editProfile([](Json::Value& s) { setLighting(s, 5); });
  // Active profile 1; its block at 64.
  setSettingsBytes(0, {1});
  setSettingsBytes(
      64, {9, 7, 2, 3, 0, 1, 0, 180, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 1, 1, 3, 0, 0, 2});
  int32_t active = -1;
  ASSERT_EQ(model().readSettings(&active), 1);
  EXPECT_EQ(active, 1);
  EXPECT_EQ(model().activeHardwareProfile(), 1);
  const profiles::LightInfoRecord light = model().lightInfo();
  EXPECT_EQ(light.mode, 7);
  EXPECT_EQ(light.brightness, 2);
  EXPECT_EQ(light.speed, 1);
  EXPECT_EQ(light.direction, 0);
  EXPECT_EQ(light.multiColor, 1);
  EXPECT_EQ(light.zzccLedMode, 4);
  EXPECT_EQ(light.customGroup, 2);
  // Colour bytes from the device never replace the profile's red, green and blue.
  EXPECT_EQ((std::array<int, 3>{light.red, light.green, light.blue}),
            (std::array<int, 3>{10, 20, 30}));
  const auto system = model().systemSettings();
  EXPECT_EQ(system.wFlag, 0);
  EXPECT_EQ(system.key6Flag, 1);
  EXPECT_EQ(system.winFlag, 1);
  // Byte 22 holds 3, but the polling rate keeps the profile's 2.
  EXPECT_EQ(system.pollingRate, 2);  // not read back

  // Saved: the file holds the decoded values and still the user's colour.
  Json::Value stored = profiles::CJsonFile().Read(profileFile())["Device"][0];
  EXPECT_EQ(stored["LightInfo"]["SelectItem"].asInt(), 7);
  EXPECT_EQ(stored["LightInfo"]["Red"].asInt(), 10);
  EXPECT_EQ(stored["SystemStages"]["WinFlag"].asInt(), 1);
  EXPECT_EQ(stored["SystemStages"]["Repeat"].asInt(), 33);
}

TEST_F(KeyboardSettings, OutOfRangeDeviceBytesAreIgnored) {
  struct Case {
    std::size_t byte;
    uint8_t value;
  };
  for (const Case c : {Case{1, 0x77}, Case{1, 0xFE}, Case{2, 5}, Case{2, 0xFF}, Case{3, 5},
                       Case{3, 0x80}, Case{25, 5}, Case{25, 200}}) {
    editProfile([](Json::Value& s) { setLighting(s, 5); });
    std::vector<uint8_t> block = {0, 5, 3, 3, 1, 0, 0, 180, 255, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 2, 1, 0,   1,   2, 0, 0, 3};
    block[c.byte] = c.value;
    setSettingsBytes(0, {0});
    // Profile 0's block also starts at offset 0, so its byte 0 doubles as the active-profile byte.
    setSettingsBytes(0, block);
    ASSERT_EQ(model().readSettings(), 1);
    const profiles::LightInfoRecord light = model().lightInfo();
    EXPECT_EQ(light.mode, 5) << "byte " << c.byte << " = " << int{c.value};
    EXPECT_EQ(light.brightness, 3) << "byte " << c.byte << " = " << int{c.value};
    EXPECT_EQ(light.speed, 1) << "byte " << c.byte << " = " << int{c.value};
    EXPECT_EQ(light.customGroup, 3) << "byte " << c.byte << " = " << int{c.value};
  }
}

TEST_F(KeyboardSettings, FailedReadBackChangesNothingAndSavesNothing) {
  editProfile([](Json::Value& s) { setLighting(s, 5); });
  // This block differs from the profile (mode 9), so any read that wrongly succeeded would show up
  // as a change.
  setSettingsBytes(0, {0, 9, 1, 1});
  const std::string before = profileText();
  const auto recordBefore = model().lightInfo();

  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  const std::vector<Case> cases = {
      {"status 0xFF",
       [&] {
         device().updateFaults([](sim::FaultKnobs& k) {
           k.statusOverride = 0xFF;
           k.statusOverrideReplies = -1;
         });
       }},
      {"status 0xFE",
       [&] {
         device().updateFaults([](sim::FaultKnobs& k) {
           k.statusOverride = 0xFE;
           k.statusOverrideReplies = -1;
         });
       }},
      {"dropped reply",
       [&] {
         device().updateFaults([](sim::FaultKnobs& k) {
           k.statusOverrideReplies = 0;
           k.dropReplies = -1;
         });
       }},
      {"unplugged after the first read",
       [&] {
         device().updateFaults([](sim::FaultKnobs& k) {
           k.dropReplies = 0;
           k.unplugAfterPackets = 1;
         });
       }},
      {"closed link", [&] { model().commandLink().closeDevices(); }},
  };
  // The cases run in order on the same device. Each arrange step turns off the previous fault
  // before setting its own, so only one fault is active at a time.
  for (const Case& c : cases) {
    c.arrange();
    EXPECT_NE(model().readSettings(), 1) << c.what;
    EXPECT_EQ(profileText(), before) << c.what;
    EXPECT_EQ(model().lightInfo(), recordBefore) << c.what;
  }
  // Each failed read must add at least one failure entry.
  EXPECT_GE(failures_.entries().size(), cases.size());
}

TEST_F(KeyboardSettings, WriteFailuresAreReportedWithTheirResult) {
  editProfile([](Json::Value& s) { setLighting(s, 5); });
  device().updateFaults([](sim::FaultKnobs& k) {
    k.statusOverride = 0xFE;
    k.statusOverrideReplies = -1;
  });
  // Status 0xFE maps to kResultStatusRejected. A dropped reply maps to kResultNoReply, and its
  // failure text says so in plain words.
  EXPECT_EQ(model().writeSettings(0, 0, 0, 0, 0), protocol::kResultStatusRejected);
  device().updateFaults([](sim::FaultKnobs& k) {
    k.statusOverrideReplies = 0;
    k.dropReplies = -1;
  });
  EXPECT_EQ(model().writeSettings(0, 0, 0, 0, 0), protocol::kResultNoReply);
  const auto failures = failures_.entries();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_NE(failures[1].find("did not answer in time"), std::string::npos) << failures[1];
}

}  // namespace
}  // namespace zr::devices::testing

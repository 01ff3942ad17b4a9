// The keyboard's system settings changed through the model's one entry point: the exact bytes
// the simulated keyboard keeps, the profile file read back, and changes that must leave both
// as they were.

#include <gtest/gtest.h>

#include "keyboard_fixture.h"

namespace zr::devices::testing {
namespace {

using KeyboardSystem = KeyboardFixture;
using keyboard::SystemChange;
using keyboard::SystemStatus;

// Bytes 19-22 of the simulated keyboard's block of hardware profile 0: W flag, 6-key flag,
// Windows-key lock, report-rate index.
std::vector<uint8_t> systemBytes(const std::vector<uint8_t>& memory) {
  // Half-open range: offsets 19, 20, 21 and 22.
  return {memory.begin() + 19, memory.begin() + 23};
}

Json::Value storedStages(const std::filesystem::path& file) {
  return profiles::CJsonFile().Read(file)["Device"][0]["SystemStages"];
}

// The cases share one keyboard and run in order. Each change carries one field, and the others
// keep the values from earlier cases, as the growing byte lists show.
TEST_F(KeyboardSystem, EachKeyboardValueLandsInItsByteAndInTheProfile) {
  struct Case {
    const char* what;
    SystemChange change;
    std::vector<uint8_t> bytes;  // 19 W, 20 6-key, 21 Windows lock, 22 report rate
    const char* key;
    int stored;
  };
  const std::vector<Case> cases = {
      {"W flag", {.wFlag = true}, {1, 0, 0, 0}, "WFlag", 1},
      {"six-key", {.sixKey = true}, {1, 1, 0, 0}, "Key6Flag", 1},
      {"Windows lock", {.winLock = true}, {1, 1, 1, 0}, "WinFlag", 1},
      {"125 Hz", {.reportRateIndex = 3}, {1, 1, 1, 3}, "PollingRate", 3},
      {"W flag off", {.wFlag = false}, {0, 1, 1, 3}, "WFlag", 0},
  };
  // With SystemStages emptied, fields not yet changed are written as 0.
  editProfile([](Json::Value& s) { s["SystemStages"] = Json::Value(Json::objectValue); });
  for (const Case& c : cases) {
    device().clearPacketLog();
    const keyboard::SystemResult result = model().changeSystemSettings(c.change);
    ASSERT_TRUE(result.ok()) << c.what << ": " << result.reason;
    // A hardware-side change costs exactly three commands, with a single WriteBlock at offset 0.
    EXPECT_EQ(commandCodes(), (std::vector<int>{0x01, 0x06, 0x02})) << c.what;
    const auto writes = requestsOf(protocol::Command::WriteBlock);
    ASSERT_EQ(writes.size(), 1u) << c.what;
    EXPECT_EQ(writes[0][protocol::kOffsetLowByte], 0) << c.what;
    EXPECT_EQ(systemBytes(dataOf(writes[0])), c.bytes) << c.what;
    EXPECT_EQ(systemBytes(settingsMemory()), c.bytes) << c.what;
    EXPECT_EQ(storedStages(profileFile())[c.key].asInt(), c.stored) << c.what;
  }
  EXPECT_EQ(model().systemSettings().pollingRate, 3);
  EXPECT_TRUE(failures_.entries().empty());
}

TEST_F(KeyboardSystem, RepeatStaysOnTheHostAndResetTakesTheDefaultProfiles) {
  editProfile([](Json::Value& s) {
    s["SystemStages"]["Repeat"] = 5;
    s["SystemStages"]["RepeatDelay"] = 0;
  });
  device().clearPacketLog();
  // Repeat rate and delay are stored only in the profile, so no command reaches the keyboard.
  ASSERT_TRUE(model().changeSystemSettings({.repeatRate = 31, .repeatDelayStep = 3}).ok());
  EXPECT_TRUE(device().commandRequests().empty());
  EXPECT_EQ(storedStages(profileFile())["Repeat"].asInt(), 31);
  EXPECT_EQ(storedStages(profileFile())["RepeatDelay"].asInt(), 3);

  // The shipped default profile keeps Repeat 20 and RepeatDelay 1 (500 ms).
  const keyboard::SystemResult reset = model().changeSystemSettings({.resetRepeat = true});
  ASSERT_TRUE(reset.ok()) << reset.reason;
  // Reset copies Repeat 20 and RepeatDelay 1 from the default profile, again without touching the
  // device.
  EXPECT_EQ(reset.settings.repeat, 20);
  EXPECT_EQ(reset.settings.repeatDelay, 1);
  EXPECT_EQ(storedStages(profileFile())["Repeat"].asInt(), 20);
  EXPECT_EQ(storedStages(profileFile())["RepeatDelay"].asInt(), 1);
  EXPECT_TRUE(device().commandRequests().empty());
}

TEST_F(KeyboardSystem, ARefusedOrFailedChangeLeavesKeyboardAndProfileAsTheyWere) {
  editProfile([](Json::Value& s) { s["SystemStages"]["WinFlag"] = 0; });
  ASSERT_TRUE(model().changeSystemSettings({.sixKey = true}).ok());
  const std::string profileBefore = profileText();
  const profiles::KeyboardSystemSettings settingsBefore = model().systemSettings();
  const std::vector<uint8_t> memoryBefore = settingsMemory();

  for (const SystemChange& bad :
       {SystemChange{.repeatRate = 32}, SystemChange{.repeatRate = -1},
        SystemChange{.repeatDelayStep = 4}, SystemChange{.winLock = true, .reportRateIndex = 4}}) {
    device().clearPacketLog();
    const keyboard::SystemResult result = model().changeSystemSettings(bad);
    EXPECT_EQ(result.status, SystemStatus::BadValue);
    EXPECT_NE(result.reason.find("must be"), std::string::npos) << result.reason;
    EXPECT_TRUE(device().commandRequests().empty());
  }

  device().updateFaults([](sim::FaultKnobs& k) {
    k.statusOverride = 0xFE;
    k.statusOverrideReplies = -1;
  });
  // The keyboard rejects the write. The host-side repeat rate is then not saved either, and the
  // returned settings are the old ones.
  const keyboard::SystemResult failed =
      model().changeSystemSettings({.winLock = true, .repeatRate = 3});
  EXPECT_EQ(failed.status, SystemStatus::WriteFailed);
  EXPECT_EQ(failed.writeResult, protocol::kResultStatusRejected);
  EXPECT_NE(failed.reason.find("profile is unchanged"), std::string::npos) << failed.reason;
  EXPECT_EQ(failed.settings, settingsBefore);

  EXPECT_EQ(profileText(), profileBefore);
  EXPECT_EQ(model().systemSettings(), settingsBefore);
  // Three things stay unchanged: the profile text, the model's record and the simulated memory.
  EXPECT_EQ(settingsMemory(), memoryBefore);
}

TEST(KeyboardSystemValues, MillisecondsAndHertzHaveOneStepEach) {
  using namespace keyboard;
  // Delay steps are 250 ms apart: step s is 250 × (s + 1), so 0 gives 250, 1 gives 500, 2 gives
  // 750 and 3 gives 1000. Values between the steps, such as 600, have no step.
  EXPECT_EQ(repeatDelayStepOf(250), 0);
  EXPECT_EQ(repeatDelayStepOf(1000), 3);
  EXPECT_EQ(repeatDelayStepOf(600), std::nullopt);
  EXPECT_EQ(repeatDelayMs(2), 750);
  EXPECT_EQ(repeatDelayMs(7), 250);  // an out-of-range stored step shows as the first
  EXPECT_EQ(reportRateIndexOf(1000), 0);
  EXPECT_EQ(reportRateIndexOf(125), 3);
  EXPECT_EQ(reportRateIndexOf(2000), std::nullopt);
  // Index 0 is 1000 Hz and index 3 is 125 Hz. An unknown index shows as 1000 Hz, just as an
  // unknown delay step shows as 250 ms.
  EXPECT_EQ(reportRateHz(9), 1000);
}

}  // namespace
}  // namespace zr::devices::testing

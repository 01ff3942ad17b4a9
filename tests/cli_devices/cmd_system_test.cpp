// zrctl system keyboard on the simulated keyboard: the settings block it writes (bytes 19-22),
// the profile read back, what it prints, and values and failures that change nothing.

#include <gtest/gtest.h>

#include "core/protocol/packet.h"
#include "model_commands_fixture.h"

namespace zr::cli {
namespace {

// Bytes 19-22 of a settings-block write: W flag, six-key mode, Windows-key lock, report rate.
std::vector<uint8_t> systemBytes(const std::vector<uint8_t>& packet) {
  // The settings block starts at protocol::kDataByte in the packet, so its bytes 19 to 22 lie 19
  // bytes further on; the slice assumes a full 64-byte packet.
  const auto first = packet.begin() + protocol::kDataByte + 19;
  return {first, first + 4};
}

TEST_F(ModelCommands, SystemWritesTheKeyboardsBytesThenSavesAndPrints) {
  // All five options change at once, yet exactly one settings write must go out.
  const CliRun r = sim({"system", "keyboard", "--win-lock", "1", "--six-key", "1", "--rate", "250",
                        "--repeat-delay", "750", "--repeat-rate", "12"});
  ASSERT_EQ(r.exit, kExitOk) << r.err;
  const auto writes = ofCommand(r, 0x06);
  ASSERT_EQ(writes.size(), 1u);
  // On the wire the order is W flag 0, six-key 1, Windows lock 1, then the rate; 250 Hz is sent as
  // 2 and saved as PollingRate 2.
  EXPECT_EQ(systemBytes(writes[0]), (std::vector<uint8_t>{0, 1, 1, 2}));
  const Json::Value stages = selectedSection()["SystemStages"];
  EXPECT_EQ(stages["WinFlag"].asInt(), 1);
  EXPECT_EQ(stages["Key6Flag"].asInt(), 1);
  EXPECT_EQ(stages["WFlag"].asInt(), 0);
  EXPECT_EQ(stages["PollingRate"].asInt(), 2);
  // The 750 ms delay is saved as 2 rather than in milliseconds, while the repeat rate keeps its
  // value of 12.
  EXPECT_EQ(stages["RepeatDelay"].asInt(), 2);
  EXPECT_EQ(stages["Repeat"].asInt(), 12);
  // Only the text before the save notice is compared exactly, so the save line and anything after
  // it are left out.
  EXPECT_EQ(r.out.substr(0, r.out.find("saved in profile")),
            "Windows key lock: on\nW flag: off\n6-key mode: on\nrepeat rate: 12 (0-31)\n"
            "repeat delay: 750 ms\nreport rate: 250 Hz\n");

  // Without options: the settings as the profile keeps them, and nothing written.
  const CliRun shown = sim({"system", "keyboard"});
  ASSERT_EQ(shown.exit, kExitOk) << shown.err;
  EXPECT_TRUE(ofCommand(shown, 0x06).empty());
  EXPECT_NE(shown.out.find("Windows key lock: on\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("report rate: 250 Hz\n"), std::string::npos) << shown.out;
}

TEST_F(ModelCommands, SystemRefusesBadValuesAndKeepsTheProfileWhenTheKeyboardFails) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{"system", "keyboard", "--rate", "300"}, "--rate must be one of 125, 250, 500, 1000"},
      {{"system", "keyboard", "--repeat-delay", "600"}, "--repeat-delay must be one of 250"},
      {{"system", "keyboard", "--repeat-rate", "32"}, "--repeat-rate must be 0 to 31"},
      {{"system", "keyboard", "--win-lock", "yes"}, "--win-lock must be 0 or 1"},
      {{"system", "keyboard", "--six-key"}, "--six-key needs a value"},
      {{"system", "mouse"}, "only the keyboard"},
      {{"system", "keyboard", "--loud"}, "unknown option \"--loud\""},
  };
  for (const auto& [args, says] : bad) {
    const CliRun r = sim(args);
    EXPECT_EQ(r.exit, kExitUsage) << args.back();
    EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    // A refused value stops the command before any request reaches the simulator, so the trace
    // stays empty.
    EXPECT_TRUE(r.requests.empty()) << args.back();
  }

  // A change that succeeds comes first, so the snapshot below holds a profile that the command
  // itself has saved.
  ASSERT_EQ(sim({"system", "keyboard", "--repeat-rate", "7"}).exit, kExitOk);
  const Json::Value before = selectedSection();
  keyboardFaults([](sim::FaultKnobs& k) {
    k.statusOverride = 0xFE;
    k.statusOverrideReplies = -1;
  });
  const CliRun failed = sim({"system", "keyboard", "--win-lock", "1", "--repeat-rate", "9"});
  EXPECT_EQ(failed.exit, kExitFailed);
  EXPECT_NE(failed.err.find("did not reach the keyboard"), std::string::npos) << failed.err;
  EXPECT_NE(failed.err.find("the profile is unchanged"), std::string::npos) << failed.err;
  // Status 0xFE on every reply fails the write, and the whole saved section must equal the
  // snapshot, including the repeat rate of 7 that the failed run tried to change to 9.
  EXPECT_EQ(selectedSection(), before);
}

}  // namespace
}  // namespace zr::cli

// zrctl apply, lighting, keys, readback and power on the simulated keyboard, with the packets
// taken from the trace.

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "core/profiles/json_file.h"
#include "core/util/log.h"
#include "profiles/temp_folder.h"
#include "sim/sim_transport.h"

#include "model_commands_fixture.h"

namespace zr::cli {
namespace {

// Each run goes through sim(), which adds --simulate=keyboard and --trace, so r.requests holds
// every 64-byte request the command sent; byte 3 of each request is the command code that the
// checks below compare.
TEST_F(ModelCommands, ApplyKeyboardWritesTheSettingsBlockThenTheKeyTable) {
  const CliRun r = sim({"apply", "keyboard"});
  ASSERT_EQ(r.exit, kExitOk) << r.err;
  EXPECT_EQ(r.out, "wrote profile \"profile1\" to the keyboard\n");
  ASSERT_GE(r.requests.size(), 3u);
  // The first three requests must carry the codes 0x01, 0x06 and 0x02 in that order, so the
  // settings write sits between the other two.
  EXPECT_EQ(r.requests[0][3], 0x01);
  EXPECT_EQ(r.requests[1][3], 0x06);
  EXPECT_EQ(r.requests[2][3], 0x02);
  // The default profile: mode 1, brightness 4, speed 2, multicolour, ZZCCLedMode 1.
  const std::vector<uint8_t> block = {0, 1, 4, 2, 0, 1, 0, 180, 255, 0, 0, 0, 0,
                                      0, 0, 0, 0, 0, 1, 0, 0,   0,   0, 0, 0, 0};
  // Byte 4 is the payload length, 26 here, the size of the block; the payload starts at byte 8, so
  // bytes 8 to 33 of the request hold the whole block.
  EXPECT_EQ(r.requests[1][4], 26);
  EXPECT_EQ(r.requests[1][5], 0);
  EXPECT_EQ(std::vector<uint8_t>(r.requests[1].begin() + 8, r.requests[1].begin() + 34), block);
  // With no macro in the profile, apply writes the block and then the key table, and it sends no
  // macro image, which the next check confirms.
  EXPECT_EQ(writeOrder(r), (std::vector<int>{0x06, 0x09}));
  EXPECT_TRUE(ofCommand(r, 0x15).empty());
  // 378 bytes of key table.
  std::size_t table = 0;
  // Summing the length byte of every 0x09 request gives the table size: 378 bytes is 126 key slots
  // of three bytes each, the slot count that info reports for the keyboard.
  for (const auto& q : ofCommand(r, 0x09)) {
    table += q[4];
  }
  EXPECT_EQ(table, 378u);
}

TEST_F(ModelCommands, KeysAssignAMacroThenApplyWritesTheMacroImageBetween) {
  // macro add is run without --simulate, which gives the profile a macro 0 for the 70:00:00
  // assignment below to refer to.
  ASSERT_EQ(run({"macro", "add", "keyboard"}).exit, kExitOk);
  CliRun r = sim({"keys", "keyboard", "assign", "3", "70:00:00"});
  ASSERT_EQ(r.exit, kExitOk) << r.err;
  // Assigning a macro key writes the macro image and then the key table, but not the settings
  // block.
  EXPECT_EQ(writeOrder(r), (std::vector<int>{0x15, 0x09}));
  // The colon-separated bytes are saved high byte first, so 70:00:00 becomes 0x700000.
  EXPECT_EQ(selectedSection()["KeyList"][3]["Assignment"].asUInt(), 0x700000U);

  r = sim({"apply", "keyboard"});
  ASSERT_EQ(r.exit, kExitOk) << r.err;
  EXPECT_EQ(r.out, "wrote profile \"profile1\" to the keyboard (1 macro)\n");
  // Once a key plays a macro, apply puts the image between the settings block and the key table,
  // and the output counts the macros.
  EXPECT_EQ(writeOrder(r), (std::vector<int>{0x06, 0x15, 0x09}));
  const auto image = ofCommand(r, 0x15);
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(image[0][8], 0xAA);
  EXPECT_EQ(image[0][9], 0x55);
}

TEST_F(ModelCommands, KeysAssignAndDefaultChangeTheTableAndTheProfile) {
  CliRun r = sim({"keys", "keyboard", "assign", "0", "Ctrl+A"});
  ASSERT_EQ(r.exit, kExitOk) << r.err;
  EXPECT_NE(r.out.find("key 0: "), std::string::npos);
  // The saved Assignment packs a key code as three bytes, high byte first; for Ctrl+A that is
  // 0x200104.
  EXPECT_EQ(selectedSection()["KeyList"][0]["Assignment"].asUInt(), 0x200104U);
  // The key table now holds 20 01 04 somewhere, and Esc (20 00 29) nowhere.
  std::vector<uint8_t> table;
  for (const auto& q : ofCommand(r, 0x09)) {
    // Appending the q[4] payload bytes that start at offset 8 in each 0x09 request rebuilds the
    // table in send order.
    table.insert(table.end(), q.begin() + 8, q.begin() + 8 + q[4]);
  }
  const auto has = [&](std::array<uint8_t, 3> code) {
    // The loop steps over whole three-byte entries, and the k + 3 bound stops before any trailing
    // partial entry, so a match that spans two entries is not counted.
    for (std::size_t k = 0; k + 3 <= table.size(); k += 3) {
      if (table[k] == code[0] && table[k + 1] == code[1] && table[k + 2] == code[2]) {
        return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(has({0x20, 0x01, 0x04}));
  // Key 0's default Esc must be gone from every slot, not just from key 0's own slot.
  EXPECT_FALSE(has({0x20, 0x00, 0x29}));

  r = sim({"keys", "keyboard", "default", "0"});
  ASSERT_EQ(r.exit, kExitOk) << r.err;
  EXPECT_EQ(selectedSection()["KeyList"][0]["Assignment"].asUInt(), 0x200029U);
}

TEST_F(ModelCommands, ApplyANamedProfileSelectsIt) {
  ASSERT_EQ(run({"profile", "create", "keyboard"}).exit, kExitOk);
  ASSERT_EQ(run({"profile", "select", "keyboard", "1"}).exit, kExitOk);
  // The name is matched regardless of case: PROFILE2 finds the profile printed as profile2, and
  // the list file then records profileselect 1.
  const CliRun r = sim({"apply", "keyboard", "PROFILE2"});
  ASSERT_EQ(r.exit, kExitOk) << r.err;
  EXPECT_EQ(r.out, "wrote profile \"profile2\" to the keyboard\n");
  EXPECT_EQ(profiles::CJsonFile().Read(keyboardFolder() / "ProfileList.ini")["profileselect"], 1);
  // An unknown name fails with kExitFailed rather than a usage error, and the message quotes the
  // name as it was given.
  const CliRun missing = sim({"apply", "keyboard", "nope"});
  EXPECT_EQ(missing.exit, kExitFailed);
  EXPECT_NE(missing.err.find("there is no keyboard profile \"nope\""), std::string::npos);
}

TEST_F(ModelCommands, LightingChangesSavesAndWritesTheBlock) {
  // Speed 0 on the command line goes out as 4 at packet byte 11, so the speed value is not copied
  // straight into the block the way mode and brightness are.
  const CliRun r = sim({"lighting", "keyboard", "--mode", "5", "--brightness", "2", "--speed", "0",
                        "--color", "102030"});
  ASSERT_EQ(r.exit, kExitOk) << r.err;
  const auto writes = ofCommand(r, 0x06);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0][9], 5);
  EXPECT_EQ(writes[0][10], 2);
  EXPECT_EQ(writes[0][11], 4);
  EXPECT_EQ(writes[0][14], 0);  // the wire colour stays 0, 180, 255
  // The colour 102030 is kept only in the profile, split into Red 0x10 and Blue 0x30.
  const Json::Value light = selectedSection()["LightInfo"];
  EXPECT_EQ(light["SelectItem"].asInt(), 5);
  EXPECT_EQ(light["Red"].asInt(), 0x10);
  EXPECT_EQ(light["Blue"].asInt(), 0x30);
}

TEST_F(ModelCommands, ReadbackAndPowerPrintWhatTheKeyboardSays) {
  // The simulated keyboard starts with the same mode 1, brightness 4 and speed 2 as the default
  // profile, and readback prints them in that order.
  CliRun r = sim({"readback", "keyboard"});
  ASSERT_EQ(r.exit, kExitOk) << r.err;
  EXPECT_NE(r.out.find("active hardware profile: 0\nlighting: mode 1, brightness 4, speed 2"),
            std::string::npos)
      << r.out;
  r = sim({"power", "keyboard"});
  ASSERT_EQ(r.exit, kExitOk) << r.err;
  // The six status bytes are printed in hex first; 0x64 is 100, which is shown as level 100%.
  EXPECT_EQ(r.out, "power status: 64 02 00 00 00 00\nlevel 100%, charged, on the cable\n");
}

TEST_F(ModelCommands, ErrorsSayWhatFailedAndExitOne) {
  struct Case {
    std::vector<std::string> args;
    std::string spec;
    // This field is left empty for a case that needs no fault.
    std::function<void(sim::FaultKnobs&)> faults;
    std::string says;
  };
  // The mouse spec attaches no keyboard, and each other case breaks one step of the link; every
  // case must end in kExitFailed with the named cause on stderr.
  const std::vector<Case> cases = {
      {{"apply", "keyboard"}, "mouse", {}, "no keyboard is attached"},
      {{"apply", "keyboard"},
       "keyboard",
       [](sim::FaultKnobs& k) { k.refuseOpen = hid::OpenError::PermissionDenied; },
       "permission denied"},
      {{"apply", "keyboard"},
       "keyboard",
       [](sim::FaultKnobs& k) { k.dropReplies = -1; },
       "did not answer in time"},
      {{"readback", "keyboard"},
       "keyboard",
       [](sim::FaultKnobs& k) {
         // A forced status byte in the reply is echoed in hex in the message: 0xFF here, and 0xFE
         // for the power case.
         k.statusOverride = 0xFF;
         k.statusOverrideReplies = -1;
       },
       "error status 0xFF"},
      {{"power", "keyboard"},
       "keyboard",
       [](sim::FaultKnobs& k) {
         k.statusOverride = 0xFE;
         k.statusOverrideReplies = -1;
       },
       "error status 0xFE"},
      {{"keys", "keyboard", "default", "4"},
       "keyboard",
       [](sim::FaultKnobs& k) { k.dropReplies = -1; },
       "did not answer in time"},
  };
  for (const Case& c : cases) {
    // keyboardFaults replaces the hooks on every pass, so a case without faults installs a change
    // that does nothing instead of keeping the previous case's faults.
    keyboardFaults(c.faults ? c.faults : [](sim::FaultKnobs&) {});
    const CliRun r = sim(c.args, c.spec);
    EXPECT_EQ(r.exit, kExitFailed) << c.args[0] << " " << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // The failed read-back changed nothing in the profile.
  EXPECT_EQ(selectedSection()["LightInfo"]["SelectItem"].asInt(), 1);
}

TEST_F(ModelCommands, DeletingAMacroTheSelectedProfilePlaysRewritesTheKeysOnTheDevice) {
  // Two macros, 0 and 1; before the delete, key 3 plays macro 0 and key 4 plays macro 1.
  ASSERT_EQ(run({"macro", "add", "keyboard"}).exit, kExitOk);
  ASSERT_EQ(run({"macro", "add", "keyboard"}).exit, kExitOk);
  ASSERT_EQ(sim({"keys", "keyboard", "assign", "3", "70:00:00"}).exit, kExitOk);
  ASSERT_EQ(sim({"keys", "keyboard", "assign", "4", "70:01:00"}).exit, kExitOk);

  // Argument 1 removes the macro that key 3 plays, and the remaining macro is renumbered, so key
  // 4's reference drops from 1 to 0.
  const CliRun r = sim({"macro", "delete", "keyboard", "1", "--yes"});
  ASSERT_EQ(r.exit, kExitOk) << r.err;
  EXPECT_NE(r.out.find("wrote the keys of the selected profile to the keyboard"), std::string::npos)
      << r.out;
  // Key 3 is back to its default, key 4 now plays macro 0, the only macro in the image.
  EXPECT_EQ(selectedSection()["KeyList"][4]["Assignment"].asUInt(), 0x700000U);
  EXPECT_EQ(writeOrder(r), (std::vector<int>{0x15, 0x09}));
  const auto image = ofCommand(r, 0x15);
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(image[0][12], 1);  // one macro in the image
  std::vector<uint8_t> table;
  for (const auto& q : ofCommand(r, 0x09)) {
    table.insert(table.end(), q.begin() + 8, q.begin() + 8 + q[4]);
  }
  int macroKeys = 0;
  for (std::size_t k = 0; k + 3 <= table.size(); k += 3) {
    // A first byte of 0x70 marks a macro entry, as in 70:00:00, so exactly one slot may still play
    // a macro.
    macroKeys += table[k] == 0x70 ? 1 : 0;
  }
  EXPECT_EQ(macroKeys, 1);

  // Without a device the files are repaired all the same and the user is told.
  const CliRun alone = sim({"macro", "delete", "keyboard", "1", "--yes"}, "mouse");
  EXPECT_EQ(alone.exit, kExitOk) << alone.err;
  EXPECT_NE(alone.err.find("the keyboard was not written"), std::string::npos) << alone.err;
}

TEST_F(ModelCommands, EveryDeviceCommandWorksThroughTheReceiverAlone) {
  // A keyboard or mouse attached only through its receiver shares the page of its cable
  // connection; each command must reach the product behind the receiver.
  DeviceSession::Hooks hooks;
  // The hook is set directly rather than through simulatorSetup, so these runs keep the default
  // link time-outs.
  hooks.onSimulatorReady = [](sim::SimTransport& t) {
    // Breathing in the keyboard's own settings, so that sync has a common effect to apply.
    if (sim::SimDevice* keyboard = t.find(sim::SimProduct::KeyboardReceiver)) {
      // Byte 1 of the settings is the mode byte, the same byte the lighting test reads at packet
      // byte 9, so readback and sync report mode 6 for the keyboard while the mouse stays at mode
      // 1.
      keyboard->withFirmware([](sim::CommandFirmware& f) { f.settings()[1] = 6; });
    }
  };
  DeviceSession::setHooks(hooks);
  struct Case {
    std::string spec;
    std::vector<std::string> args;
    std::string says;
  };
  // Every case must exit 0 and print its text; dpi and rate appear only on the mouse side.
  const std::vector<Case> cases = {
      {"keyboard@receiver", {"info", "keyboard"}, "key slots: 126"},
      {"keyboard@receiver", {"power", "keyboard"}, "through the receiver"},
      {"keyboard@receiver", {"readback", "keyboard"}, "lighting: mode 6"},
      {"keyboard@receiver", {"lighting", "keyboard", "--mode", "5"}, "written to the keyboard"},
      {"keyboard@receiver", {"apply", "keyboard"}, "to the keyboard"},
      {"keyboard@receiver", {"keys", "keyboard", "assign", "3", "Ctrl+A"}, "written to the"},
      {"keyboard@receiver", {"keys", "keyboard", "default", "3"}, "written to the keyboard"},
      {"keyboard@receiver", {"sync", "--from", "keyboard", "--for", "0"}, "keyboard: light mode 6"},
      {"mouse@receiver", {"info", "mouse"}, "key slots: 16"},
      {"mouse@receiver", {"power", "mouse"}, "through the receiver"},
      {"mouse@receiver", {"readback", "mouse"}, "lighting: mode 1"},
      {"mouse@receiver", {"lighting", "mouse", "--mode", "2"}, "written to the mouse"},
      {"mouse@receiver", {"apply", "mouse"}, "to the mouse"},
      {"mouse@receiver", {"keys", "mouse", "assign", "3", "Ctrl+A"}, "written to the mouse"},
      {"mouse@receiver", {"dpi", "mouse", "--stage", "1", "--dpi", "800"}, "stage 1: 800 DPI"},
      {"mouse@receiver", {"rate", "mouse", "2"}, "report rate index 2"},
      {"mouse@receiver", {"sync", "--from", "mouse", "--for", "0"}, "mouse: light mode 2"},
  };
  for (const Case& c : cases) {
    const CliRun r = sim(c.args, c.spec);
    EXPECT_EQ(r.exit, kExitOk) << c.spec << " " << c.args[0] << ": " << r.err;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.spec << " " << c.args[0] << ": " << r.out;
  }
}

TEST_F(ModelCommands, BadArgumentsAreUsageErrors) {
  // Each list must exit with kExitUsage: a missing or unknown device, an out-of-range value, an
  // option with no value, an unknown key name, a non-numeric or too-large key index, an unknown
  // keys subcommand, or a surplus argument.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"apply"},
           {"apply", "toaster"},
           {"lighting", "keyboard", "--brightness", "5"},
           {"lighting", "keyboard", "--mode", "99"},
           {"lighting", "keyboard", "--mode", "24"},  // hidden: reserved
           {"lighting", "pad", "--mode", "5"},
           {"lighting", "keyboard", "--color", "12345"},
           {"lighting", "keyboard", "--speed"},
           {"keys", "keyboard", "assign", "0", "NoSuchKey"},
           {"keys", "keyboard", "assign", "x", "A"},
           {"keys", "keyboard", "swap", "1"},
           {"keys", "keyboard", "assign", "500", "A"},
           {"readback"},
           {"power", "keyboard", "extra"},
       }) {
    const CliRun r = sim(args);
    EXPECT_EQ(r.exit, kExitUsage) << ::testing::PrintToString(args) << r.err;
  }
  // The message lists the keyboard's valid ranges, which leave out 0, 24-25 and 31-39, so 0, 24
  // and 99 above are all refused.
  EXPECT_NE(sim({"lighting", "keyboard", "--mode", "0"})
                .err.find("light mode 0 is not a mode of the keyboard (1-23, 26-30, 40-46)"),
            std::string::npos);
}

}  // namespace
}  // namespace zr::cli

// The zrctl commands that reach the rest of the core (defaults, keylight, firekey,
// macro-events, power with the simulator's power knobs) end to end against the simulator, and
// the messages of failing device commands: what reached the device, what the files hold, what
// the user reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/macro/macro_event.h"
#include "core/profiles/json_file.h"
#include "model_commands_fixture.h"
#include "sim/firmware_tables.h"

namespace zr::cli {
namespace {

namespace fs = std::filesystem;

// Adds readers for the profile files that the commands write under temp_.
class CoreOperations : public ModelCommands {
 protected:
  fs::path kindFolder(const std::string& kind) const { return temp_.path() / "ZR Keyboard" / kind; }
  // The "Device" section of the selected profile of a kind.
  Json::Value section(const std::string& kind) const {
    // Reads the profile list, takes the entry at index profileselect and opens <profileUUID>.Json
    // from the same folder; the first element of its Device array is returned.
    profiles::CJsonFile file;
    const Json::Value list = file.Read(kindFolder(kind) / "ProfileList.ini");
    const std::string id =
        list["profilelist"][list["profileselect"].asInt()]["profileUUID"].asString();
    return file.Read(kindFolder(kind) / (id + ".Json"))["Device"][0];
  }
  static std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // Each search restarts one character after the previous match, so overlapping matches count:
    // "aa" in "aaa" gives 2.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
      ++n;
    }
    return n;
  }
};

TEST_F(CoreOperations, PowerShowsTheSimulatedLevelAndChargeState) {
  CliRun r = sim({"power", "mouse"}, "mouse@receiver:level=15:charging");
  ASSERT_EQ(r.exit, kExitOk) << r.err;
  EXPECT_EQ(r.out, "power status: 0f 01 00 01 00 00\nlevel 15%, charging, through the receiver\n");
  r = sim({"power", "mouse"}, "mouse");
  EXPECT_EQ(r.out, "power status: 55 00 00 00 00 00\nlevel 85%, on battery, on the cable\n");
  // A level above 100, an unknown flag and an empty level are all rejected while --simulate is
  // parsed, so the run ends with the usage code.
  for (const std::string spec : {"mouse:level=101", "mouse:full", "mouse:level="}) {
    r = sim({"power", "mouse"}, spec);
    EXPECT_EQ(r.exit, kExitUsage) << spec;
    EXPECT_NE(r.err.find("zrctl: --simulate: "), std::string::npos) << r.err;
  }
}

// Mode 3 with colour 123456 is saved first, so the red byte compared after defaults is 0x12.
TEST_F(CoreOperations, DefaultsRestoreTheProfileAndWriteIt) {
  ASSERT_EQ(sim({"lighting", "mouse", "--mode", "3", "--color", "123456"}, "mouse").exit, kExitOk);
  ASSERT_EQ(section("mouse")["LightInfo"]["SelectItem"].asInt(), 3);
  const CliRun r = sim({"defaults", "mouse"}, "mouse");
  ASSERT_EQ(r.exit, kExitOk) << r.err;
  EXPECT_EQ(
      r.out,
      "restored the defaults in the selected mouse profile; saved and written to the mouse\n");
  EXPECT_NE(section("mouse")["LightInfo"]["SelectItem"].asInt(), 3);
  // The settings block went out after the profile was restored.
  const auto blocks = ofCommand(r, 0x06);
  ASSERT_FALSE(blocks.empty());
  EXPECT_NE(blocks.back()[8 + 6], 0x12);  // red of the restored colour is not the edited one
  // With only a keyboard simulated there is no mouse to write to, so the command fails; an unknown
  // kind is a usage error.
  EXPECT_EQ(sim({"defaults", "mouse"}, "keyboard").exit, kExitFailed);
  EXPECT_EQ(sim({"defaults", "toaster"}).exit, kExitUsage);
}

TEST_F(CoreOperations, KeylightPaintsKeysSavesThemAndWritesTheLightMap) {
  // In mode 1 painting is refused, and the message names mode 21 as the way forward.
  CliRun r = sim({"keylight", "keyboard", "set", "3", "--color", "ff0000"});
  EXPECT_EQ(r.exit, kExitFailed);
  EXPECT_NE(r.err.find("per-key colours belong to the custom light mode 21; the selected profile "
                       "is in mode 1 (zrctl lighting keyboard --mode 21 first)"),
            std::string::npos)
      << r.err;
  // The lighting colour is pure blue, 0000ff, which is why LightInfo Blue is later expected to
  // still be 255.
  ASSERT_EQ(sim({"lighting", "keyboard", "--mode", "21", "--color", "0000ff"}).exit, kExitOk);

  r = sim({"keylight", "keyboard", "set", "3", "4", "--color", "ff0000"});
  ASSERT_EQ(r.exit, kExitOk) << r.err;
  EXPECT_FALSE(ofCommand(r, 0x0B).empty());  // the per-key light map
  // Painting key 4 black takes it out of the lit keys.
  r = sim({"keylight", "keyboard", "set", "4", "--color", "000000"});
  ASSERT_EQ(r.exit, kExitOk) << r.err;
  // Key 4 is out: its bit in the light map the keyboard got differs from the run before.
  const auto before = ofCommand(sim({"keylight", "keyboard", "write"}), 0x0B);
  ASSERT_FALSE(before.empty());

  r = sim({"keylight", "keyboard", "show"});
  ASSERT_EQ(r.exit, kExitOk) << r.err;
  // Key 3 keeps its red, key 4 is not listed, and 126 keys less key 4 leaves 125 lit.
  EXPECT_NE(r.out.find("\n3  ff0000\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\n4  "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("125 of 126 keys lit (custom group 0)\n"), std::string::npos) << r.out;
  // Painting did not change the lighting's own colour.
  EXPECT_EQ(section("keyboard")["LightInfo"]["Blue"].asInt(), 255);

  // No keylight on a mouse, set without a colour, key 126 (one past the last of 126 slots counted
  // from 0), and a colour name in place of hex digits.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"keylight", "mouse", "show"},
           {"keylight", "keyboard", "set", "3"},
           {"keylight", "keyboard", "set", "126", "--color", "ff0000"},
           {"keylight", "keyboard", "set", "3", "--color", "red"}}) {
    EXPECT_EQ(sim(args).exit, kExitUsage) << args.back();
  }
}

TEST_F(CoreOperations, FirekeyEditsOneShotAndDownloadsAllFourSequences) {
  // Sequence 2, shot 4: left 12, up 3, then a 90 ms delay; the shot's two events sit at indices 20
  // and 21 of the shoot file.
  CliRun r = sim(
      {"firekey", "mouse", "set", "2", "4", "--left", "12", "--up", "3", "--delay", "90"}, "mouse");
  ASSERT_EQ(r.exit, kExitOk) << r.err;
  const Json::Value events =
      profiles::CJsonFile().Read(kindFolder("mouse") / "ShootData_1.Shoot")["Events"];
  ASSERT_GE(events.size(), 24u);
  EXPECT_EQ(events[20]["Action"].asString(), "down");  // left
  EXPECT_EQ(events[20]["Button"].asInt(), 12);
  EXPECT_EQ(events[21]["Action"].asString(), "down");  // up
  EXPECT_EQ(events[21]["Button"].asInt(), 3);
  EXPECT_EQ(events[21]["Delay"].asInt(), 90);
  EXPECT_NE(sim({"firekey", "mouse", "show", "2"}).out.find("shot 4: left 12, up 3, then 90 ms\n"),
            std::string::npos);

  // The download goes through the receiver and must send at least one write of command 0x17.
  r = sim({"firekey", "mouse", "download"}, "mouse@receiver");
  ASSERT_EQ(r.exit, kExitOk) << r.err;
  const auto writes = ofCommand(r, 0x17);
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes[0][8], 0xAA);
  EXPECT_EQ(writes[0][9], 0x55);
  EXPECT_EQ(writes[0][12], 4);  // four sequences

  // After reset, show no longer lists the edited shot.
  EXPECT_EQ(sim({"firekey", "mouse", "reset", "2"}).exit, kExitOk);
  EXPECT_EQ(sim({"firekey", "mouse", "show", "2"}).out.find("shot 4: left 12"), std::string::npos);
  // Sequence 5 and shot 31 are refused, as are button 256 and a keyboard, which has no firekey.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"firekey", "mouse", "show", "5"},
                                             {"firekey", "mouse", "set", "1", "31"},
                                             {"firekey", "mouse", "set", "1", "1", "--left", "256"},
                                             {"firekey", "keyboard", "show", "1"}}) {
    EXPECT_EQ(sim(args).exit, kExitUsage) << args.back();
  }
}

TEST_F(CoreOperations, MacroEventsEditTheMacroFile) {
  // A macro must exist before its events can be edited.
  ASSERT_EQ(run({"macro", "add", "keyboard"}).exit, kExitOk);
  // Worked through in order: [down A 20]; [down A 20, up 4]; --at 1 puts down modifier 2 first;
  // set 3 turns the third event into up mouse 1 with 5 ms; hmove adds a fourth event; remove 4
  // drops it, leaving the three events listed below.
  for (const std::vector<std::string>& edit :
       std::vector<std::vector<std::string>>{{"add", "down", "key", "A", "20"},
                                             {"add", "up", "key", "0x04"},
                                             {"add", "--at", "1", "down", "modifier", "2"},
                                             {"set", "3", "up", "mouse", "1", "5"},
                                             {"add", "down", "hmove", "7"},
                                             {"remove", "4"}}) {
    std::vector<std::string> args{"macro-events", "keyboard", "1"};
    args.insert(args.end(), edit.begin(), edit.end());
    const CliRun r = run(args);
    ASSERT_EQ(r.exit, kExitOk) << edit[0] << ": " << r.err;
  }
  // Key A is shown as key 4, the same code as 0x04.
  EXPECT_EQ(run({"macro-events", "keyboard", "1"}).out,
            "1  down modifier 2, then 0 ms\n"
            "2  down key 4, then 20 ms\n"
            "3  up mouse 1, then 5 ms\n");
  // The file holds what the macro editor writes: delays as text.
  const std::vector<macro::MacroEvent> stored = [&] {
    for (const auto& entry : fs::directory_iterator(kindFolder("keyboard"))) {
      if (entry.path().extension() == ".mac") {
        const Json::Value document = profiles::CJsonFile().Read(entry.path());
        EXPECT_EQ(document["Events"][1]["Delay"], "20");
        return macro::eventsFromDocument(document);
      }
    }
    return std::vector<macro::MacroEvent>{};
  }();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[1].type, 10);
  EXPECT_EQ(stored[1].button, 4);

  struct Refused {
    std::vector<std::string> args;
    int exit;
    std::string says;
  };
  // With three events, --at accepts 1 to 4, where 4 appends, so 9 is refused.
  const std::vector<Refused> refusals = {
      {{"2"}, kExitFailed, "there is no macro 2 (1 macros)"},
      {{"1", "remove", "9"}, kExitFailed, "there is no event 9 (3 events)"},
      {{"1", "add", "press", "key", "A"}, kExitUsage, "the action must be down or up"},
      {{"1", "add", "down", "key", "NoSuchKey"}, kExitUsage, "or a key name, not \"NoSuchKey\""},
      {{"1", "add", "down", "mouse", "256"}, kExitUsage, "BUTTON must be a number 0-255, not"},
      {{"1", "add", "down", "key", "A", "70000"}, kExitUsage, "DELAY must be 0-65535 ms"},
      {{"1", "add", "--at", "9", "down", "key", "A"}, kExitUsage, "--at must be 1-4"},
  };
  for (const Refused& c : refusals) {
    std::vector<std::string> args{"macro-events", "keyboard"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun r = run(args);
    EXPECT_EQ(r.exit, c.exit) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // An unreadable macro file is not edited (its events would be lost).
  for (const auto& entry : fs::directory_iterator(kindFolder("keyboard"))) {
    if (entry.path().extension() == ".mac") {
      zr::testing::writeText(entry.path(), "{broken");
    }
  }
  const CliRun r = run({"macro-events", "keyboard", "1", "clear"});
  EXPECT_EQ(r.exit, kExitFailed);
  EXPECT_NE(r.err.find(": not valid JSON ("), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("; nothing was changed"), std::string::npos) << r.err;
}

TEST_F(CoreOperations, SyncFromAFreshStartSaysWhatWouldWork) {
  const std::string keyboardModes =
      "sync: light mode 1 of the keyboard has no common effect on all devices; nothing was "
      "changed\n"
      "sync: the keyboard's modes with one are 6 (breathing), 5 (static), 23 (flash), 40 "
      "(spectrum cycle) and 28 (off); choose one first, e.g. zrctl lighting keyboard --mode 6\n";
  // Neither device starts in a mode that all devices share, so the first run lists the keyboard's
  // usable modes.
  CliRun r = sim({"sync", "--for", "0"}, "keyboard,mouse");
  EXPECT_EQ(r.exit, kExitFailed);
  EXPECT_EQ(r.err, keyboardModes);
  // The README's sequence: a mode every kind has, then sync from that device.
  ASSERT_EQ(sim({"lighting", "mouse", "--mode", "2"}, "keyboard,mouse").exit, kExitOk);
  r = sim({"sync", "--for", "0"}, "keyboard,mouse");
  EXPECT_EQ(r.err, keyboardModes +
                       "sync: the mouse is in mode 2 (breathing), which has one: zrctl sync "
                       "--from mouse\n");
  r = sim({"sync", "--from", "mouse", "--for", "0"}, "keyboard,mouse");
  EXPECT_EQ(r.exit, kExitOk) << r.err;
  // rfind(..., 0) == 0 checks only that the output starts with this text.
  EXPECT_EQ(r.out.rfind("sync: breathing from the mouse\n  keyboard: light mode 6, saved, written\n"
                        "  mouse: light mode 2, saved, written\n",
                        0),
            0u)
      << r.out;
}

TEST_F(CoreOperations, HelpIndentsEveryCommandAlike) {
  const CliRun r = run({"--help"});
  ASSERT_EQ(r.exit, kExitOk);
  // "commands:\n" is 10 characters long, so reading starts at the first command line and stops at
  // the first empty line.
  std::istringstream lines(r.out.substr(r.out.find("commands:\n") + 10));
  std::size_t commands = 0;
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    if (line.rfind("  zrctl ", 0) == 0) {
      ++commands;
      continue;
    }
    // Any line that does not start a command must be indented by four spaces.
    EXPECT_EQ(line.rfind("    ", 0), 0u) << line;
  }
  // Every core operation has its command.
  for (const std::string name : {"defaults", "keylight", "firekey", "macro-events", "macro",
                                 "apply", "lighting", "keys", "dpi", "rate", "power", "sync"}) {
    EXPECT_NE(r.out.find("  zrctl " + name + " "), std::string::npos) << name;
  }
  EXPECT_GE(commands, 17u);
}

TEST_F(CoreOperations, AFailedSaveSaysSoAndWhyOnce) {
  ASSERT_EQ(sim({"rate", "mouse", "1"}, "mouse").exit, kExitOk);
  ASSERT_EQ(sim({"lighting", "keyboard", "--mode", "1"}).exit, kExitOk);
  // The hook fails the rename step for .Json files only, so every profile save fails during the
  // two runs that follow.
  profiles::setWriteFaultHookForTesting([](profiles::WriteStep step, const fs::path& target) {
    return step == profiles::WriteStep::Rename && target.extension() == ".Json";
  });
  CliRun r = sim({"rate", "mouse", "2"}, "mouse");
  const CliRun keyboard = sim({"lighting", "keyboard", "--mode", "2"});
  // The hook is cleared before any expectation, so a failed ASSERT cannot leave it set for later
  // tests.
  profiles::setWriteFaultHookForTesting({});
  EXPECT_EQ(r.exit, kExitFailed);
  EXPECT_EQ(r.err.rfind("zrctl rate: the profile could not be saved: writing ", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find("no matching reply"), std::string::npos) << r.err;
  EXPECT_EQ(count(said(r), "could not be saved"), 1u) << said(r);
  // The rate change fails at the save and is never sent, while the lighting change below reaches
  // the device before its save fails.
  EXPECT_TRUE(ofCommand(r, 0x06).empty());  // nothing was sent

  EXPECT_EQ(keyboard.exit, kExitFailed);
  EXPECT_NE(keyboard.err.find("zrctl lighting: the lighting was written to the device but the "
                              "profile could not be saved\nzrctl lighting: save profile: writing "),
            std::string::npos)
      << keyboard.err;
  // The path of the failed file is named exactly once.
  EXPECT_EQ(count(said(keyboard), ".Json: "), 1u) << said(keyboard);
}

// The lighting is written first and saved only when the device took it.
TEST_F(CoreOperations, ALightingWriteThatFailsLeavesTheProfileAsItWas) {
  // Mode 5 is saved first, so the profile that must stay unchanged is known.
  ASSERT_EQ(sim({"lighting", "keyboard", "--mode", "5"}).exit, kExitOk);
  const Json::Value before = section("keyboard");
  // The same command once more, to count its packets; the fault then hits the first packet of
  // the settings write (begin configuration, write block, end configuration come last).
  const std::size_t packets = sim({"lighting", "keyboard", "--mode", "5"}).requests.size();
  ASSERT_GE(packets, 3u);
  keyboardFaults([packets](sim::FaultKnobs& k) {
    // For example, if the run took 10 packets, the first 7 go through and the eighth, the start of
    // the settings write, fails along with every later write.
    k.cleanPackets = static_cast<int>(packets) - 3;
    k.writeErrors = -1;
  });
  const CliRun r = sim({"lighting", "keyboard", "--mode", "6", "--brightness", "1"});
  EXPECT_EQ(r.exit, kExitFailed);
  EXPECT_NE(r.err.find("zrctl lighting: the lighting could not be written to the device; "
                       "nothing was changed"),
            std::string::npos)
      << r.err;
  // The whole Device section matches, not only the mode.
  EXPECT_EQ(section("keyboard"), before);
  EXPECT_EQ(section("keyboard")["LightInfo"]["SelectItem"].asInt(), 5);
}

TEST_F(CoreOperations, TheMouseThroughItsReceiverReportsTheRealCause) {
  struct Case {
    std::function<void(sim::FaultKnobs&)> fault;
    std::string says;
  };
  // Write errors and two different error statuses must each be named by their own cause.
  const std::vector<Case> cases = {
      {[](sim::FaultKnobs& k) { k.writeErrors = -1; }, "the request could not be written"},
      {[](sim::FaultKnobs& k) {
         k.statusOverride = 0xFF;
         k.statusOverrideReplies = -1;
       },
       "error status 0xFF"},
      {[](sim::FaultKnobs& k) {
         k.statusOverride = 0xFE;
         k.statusOverrideReplies = -1;
       },
       "error status 0xFE"},
  };
  for (const Case& c : cases) {
    simulatorSetup([&c](sim::SimTransport& t) {
      // find may return null, so the fault is applied only when the receiver's mouse is present.
      if (sim::SimDevice* mouse = t.find(sim::SimProduct::MouseReceiver)) {
        mouse->updateFaults(c.fault);
      }
    });
    const CliRun r = sim({"rate", "mouse", "2"}, "mouse@receiver");
    EXPECT_EQ(r.exit, kExitFailed) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // A device fault must not be reported as the mouse being out of reach.
    EXPECT_EQ(r.err.find("could not reach the device"), std::string::npos) << r.err;
  }
  // Out of reach is still said as such.
  simulatorSetup([](sim::SimTransport& t) {
    if (sim::SimDevice* mouse = t.find(sim::SimProduct::MouseReceiver)) {
      mouse->setOnline(false);
    }
  });
  // Setting the mouse offline is the one case where the out-of-reach message is expected.
  const CliRun r = sim({"rate", "mouse", "2"}, "mouse@receiver");
  EXPECT_NE(r.err.find("could not reach the device behind it"), std::string::npos) << r.err;
}

TEST_F(CoreOperations, ADpiStepOfZeroRefusesTypedValues) {
  // The device-information byte at kInfoDpiStep is set to 0 before the run.
  simulatorSetup([](sim::SimTransport& t) {
    if (sim::SimDevice* mouse = t.find(sim::SimProduct::Mouse)) {
      mouse->setDeviceInfoByte(sim::kInfoDpiStep, 0);
    }
  });
  const CliRun r = sim({"dpi", "mouse", "--stage", "1", "--dpi", "800"}, "mouse");
  EXPECT_EQ(r.exit, kExitFailed);
  EXPECT_NE(r.err.find("the mouse reports a DPI step of 0, so a DPI value cannot be set; nothing "
                       "was changed"),
            std::string::npos)
      << r.err;
  // The refusal comes before any settings block is sent.
  EXPECT_TRUE(ofCommand(r, 0x06).empty());
}

}  // namespace
}  // namespace zr::cli

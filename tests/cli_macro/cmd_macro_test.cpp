/*
 * Runs the zrctl "macro" command group in the fixture's folders and checks its exit codes, stdout,
 * stderr and the files it leaves behind. Each test calls run(), which puts "macro" in front of the
 * words, so every case goes through the same dispatch as a real command line. The delete tests
 * first call writeMouseProfiles, which writes a profile list, two profiles whose one key plays a
 * macro, and three macros. One test forks a child and stops it partway through a delete using the
 * write fault hook. The parent then checks that the next command completes that delete.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_registry.h"
#include "common/zrctl_run.h"
#include "core/profiles/json_file.h"
#include "core/util/log.h"
#include "profiles/temp_folder.h"

namespace zr::cli {
namespace {

namespace fs = std::filesystem;
using testing::readText;
using testing::TempFolder;
using testing::writeText;

using Result = testing::ZrctlResult;

class MacroCommandTest : public testing::ZrctlCommandTest {
 protected:
  // Static because it only forwards to runGroup and uses no fixture state.
  static Result run(const std::vector<std::string>& args) { return runGroup("macro", args); }
  // Shared setup for the delete tests: two mouse profiles that use macros, and three macros
  // numbered 1 to 3.
  void writeMouseProfiles();
};

// Starts from an empty list, so numbering starts at 1 and each default name follows its number:
// the first add gives macro_1, the second macro_2.
TEST_F(MacroCommandTest, ListAddRename) {
  Result r = run({"list", "pad"});
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_EQ(r.out, "no macros\n");
  EXPECT_EQ(run({"add", "pad"}).out, "added macro 1 \"macro_1\"\n");
  EXPECT_EQ(run({"add", "pad"}).out, "added macro 2 \"macro_2\"\n");
  r = run({"rename", "pad", "2", "Jump shot"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(run({"list", "pad"}).out, "1  macro_1\n2  Jump shot\n");
  // The pad's folder is "MousePad".
  EXPECT_TRUE(fs::exists(folder("MousePad") / "macro.config"));

  // Each of these commands is well formed but refused by the data, so it exits with kExitFailed
  // and not kExitUsage. JUMP SHOT clashes with "Jump shot" even though the case differs. macro_1
  // is the macro's own name. "   " is blank. There is no macro 3, and there is no macro 7 to
  // export.
  for (const std::vector<std::string>& refused :
       {std::vector<std::string>{"rename", "pad", "1", "JUMP SHOT"},
        std::vector<std::string>{"rename", "pad", "1", "macro_1"},
        std::vector<std::string>{"rename", "pad", "1", "   "},
        std::vector<std::string>{"rename", "pad", "3", "x"},
        std::vector<std::string>{"export", "pad", "7", (temp / "x.mac").string()}}) {
    r = run(refused);
    // Every case has four words, so refused[3] is in range: it is the new name or, for export, the
    // target path.
    EXPECT_EQ(r.code, kExitFailed) << refused[3];
    EXPECT_FALSE(r.err.empty());
    EXPECT_TRUE(r.out.empty());
  }
  // The list is unchanged, so none of the refused commands wrote anything.
  EXPECT_EQ(run({"list", "pad"}).out, "1  macro_1\n2  Jump shot\n");
}

// Lines that cannot be parsed exit with kExitUsage and print usage text. Compare the refusals
// above: "0" and "-1" are usage errors here, but a well-formed number with no macro behind it is a
// failure. "MousePad" is the pad's folder name, not a kind, so it counts as an unknown kind.
TEST_F(MacroCommandTest, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"list"},
      {"list", "toaster"},
      {"frob", "keyboard"},
      {"add", "keyboard", "extra"},
      {"rename", "keyboard", "0", "x"},
      {"rename", "keyboard", "one", "x"},
      {"delete", "keyboard", "-1"},
      {"export", "keyboard", "1"},
      {"list", "MousePad"},
  };
  for (const auto& args : cases) {
    const Result r = run(args);
    // PrintToString shows the whole word list, and it also handles the empty first case.
    EXPECT_EQ(r.code, kExitUsage) << ::testing::PrintToString(args);
    EXPECT_NE(r.err.find("usage:"), std::string::npos);
  }
}

TEST_F(MacroCommandTest, ImportAndExport) {
  writeText(temp / "combo.mac", R"({"MacroName": "combo", "Events": [
      {"Action": "down", "Type": 10, "Button": 4, "Delay": "50"}]})");
  // The file's own name is used when no macro has it.
  Result r = run({"import", "keyboard", (temp / "combo.mac").string()});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_NE(r.out.find("as macro 1 \"combo\""), std::string::npos) << r.out;
  r = run({"export", "keyboard", "1", (temp / "back.mac").string()});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // The files are compared as text, so the export must match the imported file exactly, including
  // layout and the quoted Delay value.
  EXPECT_EQ(readText(temp / "back.mac"), readText(temp / "combo.mac"));
  writeText(temp / "junk.mac", "junk");
  r = run({"import", "keyboard", (temp / "junk.mac").string()});
  EXPECT_EQ(r.code, kExitFailed);
  // The failed junk import added nothing: macro 1 is still the only one.
  EXPECT_EQ(run({"list", "keyboard"}).out, "1  combo\n");

  // Renamed, exported, deleted and imported again: the new name comes back, not the old one.
  ASSERT_EQ(run({"rename", "keyboard", "1", "Combo two"}).code, kExitOk);
  // This export is taken after the rename, so it carries "Combo two". After the delete the list is
  // empty again, so the re-import gets number 1.
  ASSERT_EQ(run({"export", "keyboard", "1", (temp / "renamed.mac").string()}).code, kExitOk);
  ASSERT_EQ(run({"delete", "keyboard", "1"}).code, kExitOk);
  r = run({"import", "keyboard", (temp / "renamed.mac").string()});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(run({"list", "keyboard"}).out, "1  Combo two\n");
}

// Each failing import must print exactly one stderr line that names the file and gives the reason,
// and it must add nothing. For text that is not JSON, the parser's own position and message are
// passed through. For [1, 2], the first element is refused, and it is counted from 1 in the
// message.
TEST_F(MacroCommandTest, BadFilesAreNamedInTheMessage) {
  const fs::path config = folder("keyboard") / "macro.config";
  // Only the folder is created; with no macro.config yet, the final list prints "no macros".
  fs::create_directories(config.parent_path());
  writeText(temp / "numbers.mac", R"({"Events": [1, 2]})");
  writeText(temp / "junk.mac", "junk");
  fs::create_directory(temp / "folder.mac");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string missing = (temp / "missing.mac").string();
  const std::vector<Case> cases = {
      {{"import", "keyboard", missing}, "zrctl macro: " + missing + ": no such file\n"},
      {{"import", "keyboard", (temp / "folder.mac").string()},
       "zrctl macro: " + (temp / "folder.mac").string() + ": not a regular file\n"},
      {{"import", "keyboard", (temp / "junk.mac").string()},
       "zrctl macro: " + (temp / "junk.mac").string() +
           ": not valid JSON (Line 1, Column 1: Syntax error: value, object or array "
           "expected.)\n"},
      {{"import", "keyboard", (temp / "numbers.mac").string()},
       "zrctl macro: " + (temp / "numbers.mac").string() +
           " is not a macro file: event 1 of its \"Events\" list is not an event object\n"},
  };
  for (const Case& c : cases) {
    const Result r = run(c.args);
    EXPECT_EQ(r.code, kExitFailed) << c.message;
    EXPECT_EQ(r.err, c.message);
  }
  EXPECT_EQ(run({"list", "keyboard"}).out, "no macros\n");

  // A broken macro.config does not stop list. The error names the file and the parser's reason,
  // and says an empty list is shown.
  writeText(config, "{bad");
  const Result r = run({"list", "keyboard"});
  EXPECT_EQ(r.err, "zrctl macro: " + config.string() +
                       ": not valid JSON (Line 1, Column 2: Missing '}' or object member "
                       "name) (shown as an empty list)\n");
}

// During an add, a broken macro.config is set aside as a .corrupt- copy and the add still
// succeeds. The message about the kept copy must appear once in the log and stderr together, not
// once in each.
TEST_F(MacroCommandTest, AKeptListIsSaidOnce) {
  const fs::path config = folder("keyboard") / "macro.config";
  fs::create_directories(config.parent_path());
  writeText(config, "{bad");
  std::string logged;
  log::setSink(
      [&logged](log::Level, std::string_view line) { logged += std::string(line) + "\n"; });
  const Result r = run({"add", "keyboard"});
  // Reset straight after the run because the sink captures the local logged by reference.
  log::setSink({});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  const std::string said = logged + r.err;
  const std::string kept = ".corrupt-";
  ASSERT_NE(said.find(kept), std::string::npos) << said;
  // find and rfind agree only when the text occurs exactly once.
  EXPECT_EQ(said.find(kept), said.rfind(kept)) << said;
}

// The mouse folder with two profiles (the selected one plays macro number 1, the other one
// macro number 2) and three macros.
void MacroCommandTest::writeMouseProfiles() {
  // The list names both profiles by UUID and selects index 0, so profile1 is selected. Each
  // profile file is named after its UUID with ".Json".
  const fs::path mouse = folder("mouse");
  fs::create_directories(mouse);
  writeText(mouse / "ProfileList.ini", R"({"profilelist": [
      {"profilename": "profile1", "profileUUID": "2024_01_01_00_00_00_001"},
      {"profilename": "game", "profileUUID": "2024_01_01_00_00_00_002"}],
      "profileselect": 0})");
  // Builds a minimal profile with one device holding one key. Its Assignment and DefaultAssignment
  // come from the arguments, so the tests can watch the key fall back to its default or be
  // renumbered.
  const auto profile = [](int assignment, int fallback) {
    return R"({"profilename": "x", "Device": [{"KeyList": [{"Assignment": )" +
           std::to_string(assignment) + R"(, "DefaultAssignment": )" + std::to_string(fallback) +
           "}]}]}";
  };
  // The selected profile plays macro number 1 (the second), the other one macro number 2.
  writeText(mouse / "2024_01_01_00_00_00_001.Json", profile(0x700100, 0x100100));
  writeText(mouse / "2024_01_01_00_00_00_002.Json", profile(0x710203, 0x100200));
  // Three adds give macro_1 to macro_3. An ASSERT here returns only from this helper, so the
  // calling test carries on even if an add failed.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(run({"add", "mouse"}).code, kExitOk);
  }
}

// Macro 2 is played by a key of the selected profile, so deleting it needs --yes. Without it the
// command fails, mentions --yes and leaves the profile file and the macro list unchanged. With
// --yes, profile1's key falls back to its DefaultAssignment 0x100100. game's key played the macro
// after the deleted one, so it is renumbered from 0x710203 to 0x710103 and still plays macro_3.
TEST_F(MacroCommandTest, DeleteRepairsProfilesAndAsksFirst) {
  writeMouseProfiles();
  const fs::path mouse = folder("mouse");
  const std::string before = readText(mouse / "2024_01_01_00_00_00_001.Json");

  Result r = run({"delete", "mouse", "2"});
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_NE(r.err.find("--yes"), std::string::npos);
  EXPECT_EQ(readText(mouse / "2024_01_01_00_00_00_001.Json"), before);
  EXPECT_EQ(run({"list", "mouse"}).out, "1  macro_1\n2  macro_2\n3  macro_3\n");

  r = run({"delete", "mouse", "2", "--yes"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out,
            "deleted macro 2 \"macro_2\"\n"
            "profile \"profile1\": 1 key back to the default, 0 keys renumbered\n"
            "profile \"game\": 0 keys back to the default, 1 key renumbered\n");
  // Reads each first key's Assignment straight from the file, so the check does not depend on the
  // command's own report.
  const profiles::CJsonFile file;
  EXPECT_EQ(
      file.Read(mouse / "2024_01_01_00_00_00_001.Json")["Device"][0]["KeyList"][0]["Assignment"]
          .asInt(),
      0x100100);
  EXPECT_EQ(
      file.Read(mouse / "2024_01_01_00_00_00_002.Json")["Device"][0]["KeyList"][0]["Assignment"]
          .asInt(),
      0x710103);
  EXPECT_EQ(run({"list", "mouse"}).out, "1  macro_1\n2  macro_3\n");

  // A macro no selected key uses goes without --yes.
  r = run({"delete", "mouse", "1"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // Two macros have gone and one is left, so 5 names no macro: this is a refusal (kExitFailed),
  // not a usage error.
  EXPECT_EQ(run({"delete", "mouse", "5"}).code, kExitFailed);
}

// A delete interrupted after a partial write must be completed by the next command. That command
// must leave the same macro list and key values as an uninterrupted delete, with no temporary or
// journal file left over.
TEST_F(MacroCommandTest, DeleteKilledHalfwayIsFinishedByTheNextCommand) {
  writeMouseProfiles();
  const fs::path mouse = folder("mouse");
  // The fork confines the hook and the exit to the child; only the files on disk are shared with
  // the parent.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Killed after the journal and the first profile are written.
    int renames = 0;
    // Returning false lets every step go ahead. Counting only Rename steps makes the exit land at
    // the same point of the sequence on every run.
    profiles::setWriteFaultHookForTesting([&](profiles::WriteStep step, const fs::path&) {
      if (step == profiles::WriteStep::Rename && ++renames == 3) {
        // _exit skips destructors and exit handlers, so the child leaves its files as an abrupt
        // kill would.
        _exit(77);
      }
      return false;
    });
    run({"delete", "mouse", "2", "--yes"});
    // Reached only if the delete finished without a third rename; status 0 then fails the check
    // for 77.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // WIFEXITED together with 77 shows that the child stopped inside the hook, not by a crash or by
  // finishing.
  ASSERT_EQ(WEXITSTATUS(status), 77);

  // This is the first command after the interruption, and its output already shows macro 2 gone.
  EXPECT_EQ(run({"list", "mouse"}).out, "1  macro_1\n2  macro_3\n");
  const profiles::CJsonFile file;
  EXPECT_EQ(
      file.Read(mouse / "2024_01_01_00_00_00_001.Json")["Device"][0]["KeyList"][0]["Assignment"]
          .asInt(),
      0x100100);
  EXPECT_EQ(
      file.Read(mouse / "2024_01_01_00_00_00_002.Json")["Device"][0]["KeyList"][0]["Assignment"]
          .asInt(),
      0x710103);
  // Nothing from the interrupted write may remain: no ".tmp-" file and no .journal.
  for (const auto& name : TempFolder::entriesOf(mouse)) {
    EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
    EXPECT_NE(name, ".journal");
  }
}

}  // namespace
}  // namespace zr::cli

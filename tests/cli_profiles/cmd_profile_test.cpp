/*
 * Runs the zrctl "profile" command group through the fixture's runGroup and checks output, exit
 * codes and profile list files for each device kind. The tests cover a first use that creates a
 * list holding profile1, and editing: create, copy, select by name or number, rename, delete. They
 * also cover export and import with name clashes, refusals that exit 1 with a reason, and
 * malformed lines that exit 2 with usage text. Two tests damage ProfileList.ini and check that it
 * is kept aside and rebuilt, each message said once. One test fails every write through the fault
 * hook and checks that a rename leaves the list as it was.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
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
using testing::TempFolder;
using testing::writeText;

using Result = testing::ZrctlResult;

class ProfileCommandTest : public testing::ZrctlCommandTest {
 protected:
  static Result run(const std::vector<std::string>& args) { return runGroup("profile", args); }
};

// A kind's folder with no list gets one on first use, holding profile1 as the selected profile.
TEST_F(ProfileCommandTest, FreshFolderThenEditing) {
  Result r = run({"list", "keyboard"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "* 1  profile1\n");
  EXPECT_TRUE(fs::exists(folder("keyboard") / "ProfileList.ini"));

  EXPECT_EQ(run({"create", "keyboard"}).out, "created \"profile2\"\n");
  // copy duplicates the selected profile, which is profile1 at this point, and appends " copy" to
  // the name.
  EXPECT_EQ(run({"copy", "keyboard"}).out, "copied \"profile1 copy\"\n");
  // select matches names without regard to case, and it also takes a number counted from 1.
  EXPECT_EQ(run({"select", "keyboard", "PROFILE2"}).code, 0);
  // rename acts on the selected profile, which is profile2 after the select above.
  EXPECT_EQ(run({"rename", "keyboard", "Game"}).code, 0);
  EXPECT_EQ(run({"select", "keyboard", "3"}).code, 0);
  // delete removes the selected profile, number 3 (the copy), and reports the profile it selects
  // in its place: Game, number 2.
  EXPECT_EQ(run({"delete", "keyboard"}).out, "deleted \"profile1 copy\"; selected \"Game\"\n");
  EXPECT_EQ(run({"list", "keyboard"}).out, "  1  profile1\n* 2  Game\n");

  r = run({"show", "keyboard"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("profile: Game"), std::string::npos) << r.out;
  // The show text is searched piece by piece, so other lines of it may change without breaking
  // these checks.
  EXPECT_NE(r.out.find("keys: 126 (0 changed)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("lighting: mode 1 (Wave)"), std::string::npos) << r.out;
  // The other kinds have folders of their own; the pad's is "MousePad".
  EXPECT_EQ(run({"list", "pad"}).out, "* 1  profile1\n");
  EXPECT_TRUE(fs::exists(folder("MousePad") / "ProfileList.ini"));
  // show must also succeed for kinds whose folders this test has not touched yet.
  for (const char* kind : {"mouse", "pad", "headset"}) {
    EXPECT_EQ(run({"show", kind}).code, 0) << kind;
  }
}

// Refused requests exit 1 with a reason on stderr. The cases are deleting the only profile, a
// blank name, a select by an unknown name or by a number past the end, and importing a missing
// file.
TEST_F(ProfileCommandTest, RefusalsExitOneWithTheReason) {
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  const Case cases[] = {
      {{"delete", "mouse"}, "last profile"},
      {{"rename", "mouse", "  "}, "blank"},
      {{"select", "mouse", "nobody"}, "no profile"},
      {{"select", "mouse", "7"}, "no profile"},
      {{"import", "mouse", (temp / "absent.json").string()}, "cannot be imported"},
  };
  for (const auto& c : cases) {
    const Result r = run(c.args);
    EXPECT_EQ(r.code, 1) << c.args[0];
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.args[0] << ": " << r.err;
  }
  ASSERT_EQ(run({"create", "mouse"}).code, 0);
  // profile2 now exists, so PROFILE2 is refused as a name already in use, despite the different
  // case.
  const Result taken = run({"rename", "mouse", "PROFILE2"});
  EXPECT_EQ(taken.code, 1);
  EXPECT_NE(taken.err.find("already called"), std::string::npos);

  writeText(temp / "list.json", R"({"profilelist": []})");
  // The file is valid JSON, but it holds a profile list rather than a profile, so the import is
  // refused.
  const Result bad = run({"import", "mouse", (temp / "list.json").string()});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("not a profile"), std::string::npos) << bad.err;

  // profile1, the profile created above and these 48 creates make 50 profiles, so the next create
  // hits the limit named in the message.
  for (int i = 2; i < 50; ++i) {
    ASSERT_EQ(run({"create", "mouse"}).code, 0) << i;
  }
  const Result full = run({"create", "mouse"});
  EXPECT_EQ(full.code, 1);
  EXPECT_NE(full.err.find("50 profiles"), std::string::npos) << full.err;
}

TEST_F(ProfileCommandTest, ExportImportAndUsageErrors) {
  const fs::path exported = temp / "game.json";
  ASSERT_EQ(run({"export", "headset", exported.string()}).code, 0);
  const Json::Value document = profiles::CJsonFile().Read(exported);
  // The exported file keeps the profile's own name, profile1.
  EXPECT_EQ(document["profilename"], "profile1");
  // The import names the new profile after the file title "game", and a second import of the same
  // file becomes "game(1)".
  ASSERT_EQ(run({"import", "headset", exported.string()}).out, "imported \"game\"\n");
  ASSERT_EQ(run({"import", "headset", exported.string()}).out, "imported \"game(1)\"\n");
  EXPECT_EQ(run({"reset", "headset"}).code, 0);
  // A blank file title gives the next free name a new profile would get.
  fs::copy_file(exported, temp / "   .json");
  ASSERT_EQ(run({"import", "headset", (temp / "   .json").string()}).out,
            "imported \"profile2\"\n");

  // Missing or surplus words exit 2 with usage text.
  const std::vector<std::vector<std::string>> usageErrors = {
      {},
      {"list"},
      {"list", "toaster"},
      {"frobnicate", "mouse"},
      {"rename", "mouse"},
      {"select", "mouse", "1", "2"},
      {"import", "mouse"},
  };
  for (const auto& args : usageErrors) {
    const Result r = run(args);
    // args[0] is guarded because the first case is empty.
    EXPECT_EQ(r.code, 2) << (args.empty() ? "" : args[0]);
    EXPECT_NE(r.err.find("usage:"), std::string::npos);
  }
}

// The create leaves two profile files, so a broken ProfileList.ini is rebuilt from them and the
// old file is kept as a .corrupt- copy. Each of the two messages must appear exactly once in the
// log and stderr together.
TEST_F(ProfileCommandTest, ARebuiltListIsSaidOnce) {
  ASSERT_EQ(run({"create", "mouse"}).code, 0);
  writeText(folder("mouse") / "ProfileList.ini", "{bad");
  std::string logged;
  log::setSink(
      [&logged](log::Level, std::string_view line) { logged += std::string(line) + "\n"; });
  const Result r = run({"list", "mouse"});
  // Reset straight after the run because the sink holds a reference to the local logged.
  log::setSink({});
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string said = logged + r.err;
  for (const std::string line : {"profile list rebuilt from 2 profile files", ".corrupt-"}) {
    ASSERT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find(line), said.rfind(line)) << said;
  }
}

TEST_F(ProfileCommandTest, RenameOnAFullDiskExitsOneAndChangesNothing) {
  // This first list writes ProfileList.ini, so there is a file to compare afterwards.
  ASSERT_EQ(run({"list", "keyboard"}).code, kExitOk);
  const fs::path list = folder("keyboard") / "ProfileList.ini";
  const std::string before = testing::readText(list);
  profiles::setWriteFaultHookForTesting([](profiles::WriteStep step, const fs::path&) {
    return step == profiles::WriteStep::Write;  // no space for anything
  });
  const Result r = run({"rename", "keyboard", "Game"});
  // Cleared straight after the run so that no later command in this process sees failing writes.
  profiles::setWriteFaultHookForTesting({});
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("nothing was changed"), std::string::npos) << r.err;
  // The list file is byte for byte as before the failed rename.
  EXPECT_EQ(testing::readText(list), before);
}

// A list that parses as JSON but whose profilelist is not an array is handled like a broken file.
// list still exits 0 with a fresh profile1, and stderr says why and under which name the old file
// was kept. The kept copy holds the original text.
TEST_F(ProfileCommandTest, AListOfTheWrongShapeIsKeptAndSaidSo) {
  fs::create_directories(folder("mouse"));
  writeText(folder("mouse") / "ProfileList.ini", R"({"profilelist": "x"})");
  const Result r = run({"list", "mouse"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "* 1  profile1\n");
  EXPECT_NE(r.err.find("does not hold a profile list"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("kept as ProfileList.ini.corrupt-"), std::string::npos) << r.err;
  bool kept = false;
  for (const auto& name : TempFolder::entriesOf(folder("mouse"))) {
    // rfind from position 0 can only match at the start, so this is a prefix test.
    if (name.rfind("ProfileList.ini.corrupt-", 0) == 0) {
      kept = testing::readText(folder("mouse") / name) == R"({"profilelist": "x"})";
    }
  }
  EXPECT_TRUE(kept);
}

}  // namespace
}  // namespace zr::cli

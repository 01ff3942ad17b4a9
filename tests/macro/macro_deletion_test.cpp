/*
 * Tests deleting a macro from MacroStore along with every profile key that refers to it.
 * planMacroDeletion reads the profiles and works out, without writing, which keys fall back to
 * their default and which later macro indexes move down by one. applyMacroDeletion then writes the
 * repaired profiles, rewrites the macro list and removes the macro file through a journal, so an
 * interrupted run ends fully done or not begun after the next recoverFolder or list read. The
 * fixture gives five macros and four profiles. The checks cover consent, a list changed between
 * plan and apply, a full disk before and after the journal, a process killed at each step, and
 * profiles listed after planning.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/macro/macro_deletion.h"
#include "core/profiles/journal.h"
#include "core/profiles/profile_data.h"
#include "profiles/temp_folder.h"

namespace zr::macro {
namespace {

using testing::readText;
using testing::TempFolder;
using testing::writeText;
using Bytes = std::array<std::uint8_t, 12>;

// A profile file whose "Device"[0] key list holds (Assignment, DefaultAssignment) pairs.
std::string profileFile(const std::vector<std::pair<int, int>>& keys) {
  std::string list;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    list += (i ? "," : "") + std::string(R"({"Assignment": )") + std::to_string(keys[i].first) +
            R"(, "DefaultAssignment": )" + std::to_string(keys[i].second) + "}";
  }
  // Extra keys around the key list and a second device entry let the tests check that repair keeps
  // everything except the key codes.
  return R"({"profilename": "p", "Other": [1, 2], "Device": [{"LightInfo": {"Light": 3}, "KeyList": [)" +
         list + R"(]}, {"second": true}]})";
}

// Reads back only device 0's key list, as KeyAssignmentRecords.
profiles::KeyList keysOf(const fs::path& path) {
  const Json::Value doc = profiles::CJsonFile().Read(path);
  return profiles::readKeyList(doc["Device"][0]);
}

// Five macros with their files, and four profiles: the current one (macro 1, macro 3 repeated,
// a plain key, macro 0), another (macros 2, 4 and 1), one without macros and an unreadable one.
void writeFixture(const fs::path& folder) {
  // Macro i gets a guid ending in i and a near-empty .mac file, and list position i − 1 holds
  // macro_i, so index 1 is macro_2.
  std::string list = R"({"MacroInfo": [)";
  for (int i = 1; i <= 5; ++i) {
    const std::string guid = "2024_02_02_00_00_00_00" + std::to_string(i);
    list += (i > 1 ? "," : "") + std::string(R"({"MacroName": "macro_)") + std::to_string(i) +
            R"(", "Guid": ")" + guid + R"("})";
    writeText(folder / (guid + ".mac"), R"({"Events": [], "Version": 64})");
  }
  writeText(folder / "macro.config", list + "]}");
  // In these codes the middle byte is the 0-based macro index: 0x700100 and 0x710305 point at
  // macros 1 and 3, and 0x700002 at macro 0.
  writeText(folder / "2024_01_01_00_00_00_001.Json", profileFile({{0x700100, 0x100100},
                                                                  {0x710305, 0x100200},
                                                                  {0x200004, 0x200004},
                                                                  {0x700002, 0x100400}}));
  writeText(folder / "2024_01_01_00_00_00_002.Json",
            profileFile({{0x700203, 0x130100}, {0x710409, 0x200005}, {0x700100, 0xA01B00}}));
  writeText(folder / "2024_01_01_00_00_00_003.Json",
            profileFile({{0x200004, 0x200004}, {0x700000, 0x100100}}));
  // The fourth profile stops partway through its document, so it cannot be parsed and the plan
  // skips it.
  writeText(folder / "2024_01_01_00_00_00_004.Json",
            "{\"Device\": [ {\"KeyList\": [ {\"Assignment\": 7340288");
}

class MacroDeletionTest : public ::testing::Test {
 protected:
  void SetUp() override { writeFixture(temp.path()); }

  // The missing path is never written, so the plan has to cope with a listed profile that does not
  // exist.
  std::vector<fs::path> paths() const { return {current, other, untouched, corrupt, missing}; }

  TempFolder temp;
  MacroStore store{temp.path()};
  fs::path current = temp / "2024_01_01_00_00_00_001.Json";
  fs::path other = temp / "2024_01_01_00_00_00_002.Json";
  fs::path untouched = temp / "2024_01_01_00_00_00_003.Json";
  fs::path corrupt = temp / "2024_01_01_00_00_00_004.Json";
  fs::path missing = temp / "2024_01_01_00_00_00_005.Json";
};

// Deleting index 1 removes macro_2: keys on index 1 fall back to their default code, keys on a
// higher index drop by one, and keys on a lower index are kept.
TEST_F(MacroDeletionTest, RepairsEveryProfile) {
  const std::string deletedGuid = store.list()[1].guid;
  const std::string untouchedBefore = readText(untouched);
  const std::string corruptBefore = readText(corrupt);

  const MacroDeletionPlan plan = planMacroDeletion(store, 1, paths(), current);
  ASSERT_TRUE(plan.ok) << plan.error;
  EXPECT_TRUE(plan.currentUsesMacro);
  EXPECT_EQ(plan.repairs.size(), 2U);
  EXPECT_EQ(plan.skipped.size(), 1U);  // the unreadable profile

  const MacroDeletionResult result = applyMacroDeletion(store, plan);
  ASSERT_TRUE(result) << result.error;
  EXPECT_TRUE(result.failedProfiles.empty());

  const profiles::KeyList a = keysOf(current);
  ASSERT_EQ(a.size(), 4U);
  // Each record is the key position and a zero, then the current code in three bytes with the high
  // byte first and a zero, then the position again with the default code in the same form;
  // 0x100100, for example, appears as 0x10, 0x01, 0x00.
  EXPECT_EQ(a[0].bytes, (Bytes{0, 0, 0x10, 0x01, 0x00, 0, 0, 0, 0x10, 0x01, 0x00, 0}));  // default
  EXPECT_EQ(a[1].bytes, (Bytes{1, 0, 0x71, 0x02, 0x05, 0, 1, 0, 0x10, 0x02, 0x00, 0}));  // 3 -> 2
  EXPECT_EQ(a[2].bytes, (Bytes{2, 0, 0x20, 0x00, 0x04, 0, 2, 0, 0x20, 0x00, 0x04, 0}));
  EXPECT_EQ(a[3].bytes, (Bytes{3, 0, 0x70, 0x00, 0x02, 0, 3, 0, 0x10, 0x04, 0x00, 0}));  // kept
  const profiles::KeyList b = keysOf(other);
  ASSERT_EQ(b.size(), 3U);
  EXPECT_EQ(b[0].bytes, (Bytes{0, 0, 0x70, 0x01, 0x03, 0, 0, 0, 0x13, 0x01, 0x00, 0}));  // 2 -> 1
  EXPECT_EQ(b[1].bytes, (Bytes{1, 0, 0x71, 0x03, 0x09, 0, 1, 0, 0x20, 0x00, 0x05, 0}));  // 4 -> 3
  // This key was also on index 1, so it takes its default 0xA01B00 as its current code.
  EXPECT_EQ(b[2].bytes, (Bytes{2, 0, 0xA0, 0x1B, 0x00, 0, 2, 0, 0xA0, 0x1B, 0x00, 0}));  // default

  // Everything else in the repaired files stays.
  const Json::Value doc = profiles::CJsonFile().Read(other);
  EXPECT_EQ(doc["profilename"].asString(), "p");
  EXPECT_EQ(doc["Other"].size(), 2U);
  EXPECT_EQ(doc["Device"][0]["LightInfo"]["Light"].asInt(), 3);
  EXPECT_TRUE(doc["Device"][1]["second"].asBool());
  // A renumbered key's default code is left as it was.
  EXPECT_EQ(doc["Device"][0]["KeyList"][1]["DefaultAssignment"].asInt(), 0x200005);

  // Profiles without a change, unreadable or missing ones are left as they were.
  EXPECT_EQ(readText(untouched), untouchedBefore);
  EXPECT_EQ(readText(corrupt), corruptBefore);
  EXPECT_FALSE(fs::exists(missing));

  // The list lost the macro, the later ones moved up, and its file is gone.
  const auto entries = store.list();
  ASSERT_EQ(entries.size(), 4U);
  EXPECT_EQ(entries[1].name, "macro_3");
  EXPECT_FALSE(fs::exists(temp / (deletedGuid + ".mac")));
}

// Planning only reads: every profile and the list file keep their bytes, and the store still lists
// five macros.
TEST_F(MacroDeletionTest, PlanAloneChangesNothing) {
  std::vector<std::string> before;
  for (const fs::path& p : paths()) {
    before.push_back(readText(p));
  }
  const std::string listBefore = readText(temp / "macro.config");
  const MacroDeletionPlan plan = planMacroDeletion(store, 1, paths(), current);
  ASSERT_TRUE(plan.ok);
  // The user declines: nothing was written.
  for (std::size_t i = 0; i < paths().size(); ++i) {
    EXPECT_EQ(readText(paths()[i]), before[i]);
  }
  EXPECT_EQ(readText(temp / "macro.config"), listBefore);
  EXPECT_EQ(store.list().size(), 5U);
}

// The current profile holds index 3 but not index 2, so it is only renumbered and currentUsesMacro
// stays false; an index past the end of the list gives no plan.
TEST_F(MacroDeletionTest, ConsentOnlyWhenTheCurrentProfileUsesTheMacro) {
  // Macro 2 is used by the other profile only; the current one just renumbers macro 3.
  const MacroDeletionPlan plan = planMacroDeletion(store, 2, paths(), current);
  ASSERT_TRUE(plan.ok);
  EXPECT_FALSE(plan.currentUsesMacro);
  EXPECT_FALSE(planMacroDeletion(store, 9, paths(), current).ok);
}

// Removing macro 0 after planning shifts the list, so apply fails and writes nothing; the list
// keeps the four macros left by that removal.
TEST_F(MacroDeletionTest, ListChangedMeanwhileDeletesNothing) {
  const MacroDeletionPlan plan = planMacroDeletion(store, 1, paths(), current);
  ASSERT_TRUE(store.remove(0));  // the macro now at position 1 is another one
  const std::string currentBefore = readText(current);
  const MacroDeletionResult result = applyMacroDeletion(store, plan);
  EXPECT_FALSE(result);
  EXPECT_EQ(readText(current), currentBefore);
  EXPECT_EQ(store.list().size(), 4U);
}

// The files of a fixture folder that a deletion of macro 2 changes, by name.
std::map<std::string, std::string> deletionState(const fs::path& folder) {
  std::map<std::string, std::string> state;
  for (const char* name :
       {"macro.config", "2024_01_01_00_00_00_001.Json", "2024_01_01_00_00_00_002.Json",
        "2024_01_01_00_00_00_003.Json", "2024_02_02_00_00_00_002.mac"}) {
    state[name] = fs::exists(folder / name) ? readText(folder / name) : "(none)";
  }
  return state;
}

// Any temporary file, recognised by ".tmp-" in its name, and any journal still present count as
// leftovers, which the checks require to be gone after recovery.
std::vector<std::string> leftovers(const fs::path& folder) {
  std::vector<std::string> found;
  for (const std::string& name : TempFolder::entriesOf(folder)) {
    if (name.find(".tmp-") != std::string::npos || name == profiles::kJournalFileName) {
      found.push_back(name);
    }
  }
  return found;
}

// A reference run first records the state a completed deletion leaves. Each later run forks a
// child that dies at the killAt-th rename or removal, recovers the folder in the parent, and
// requires either the untouched or the completed state with no leftovers.
TEST(MacroDeletionKill, KilledAtAnyStepEndsFullyDoneOrNotBegunAfterTheNextLoad) {
  TempFolder reference;
  writeFixture(reference.path());
  const auto before = deletionState(reference.path());
  {
    MacroStore store(reference.path());
    const std::vector<fs::path> paths = {reference / "2024_01_01_00_00_00_001.Json",
                                         reference / "2024_01_01_00_00_00_002.Json",
                                         reference / "2024_01_01_00_00_00_003.Json"};
    const auto plan = planMacroDeletion(store, 1, paths, paths[0]);
    ASSERT_TRUE(applyMacroDeletion(store, plan));
  }
  const auto after = deletionState(reference.path());
  ASSERT_NE(before, after);

  constexpr int kKilled = 77;
  int oldStates = 0;
  int newStates = 0;
  // killAt grows until the child exits with 0, which means it ran past every rename and removal;
  // 50 puts a bound on the search.
  for (int killAt = 1;; ++killAt) {
    ASSERT_LT(killAt, 50) << "the deletion never ran to its end";
    TempFolder run;
    writeFixture(run.path());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Dies at the killAt-th rename or removal, as a kill -9 there would end it.
      int steps = 0;
      profiles::setWriteFaultHookForTesting([&](profiles::WriteStep step, const fs::path&) {
        if ((step == profiles::WriteStep::Rename || step == profiles::WriteStep::Remove) &&
            ++steps == killAt) {
          // _exit ends the process at once, without exit handlers or stdio flushing, so the files
          // stay as a sudden kill would leave them.
          _exit(kKilled);
        }
        // Returning false lets every other step go ahead normally.
        return false;
      });
      MacroStore store(run.path());
      const std::vector<fs::path> paths = {run / "2024_01_01_00_00_00_001.Json",
                                           run / "2024_01_01_00_00_00_002.Json",
                                           run / "2024_01_01_00_00_00_003.Json"};
      const auto plan = planMacroDeletion(store, 1, paths, paths[0]);
      // The child reports apply's outcome in its exit code, 0 for success.
      _exit(applyMacroDeletion(store, plan) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    // Any exit other than success or the kill code means the child failed in some other way.
    ASSERT_TRUE(code == 0 || code == kKilled) << "kill at " << killAt << ": exit " << code;

    // The next load of the folder.
    const auto recovery = profiles::recoverFolder(run.path());
    EXPECT_TRUE(recovery.error.empty()) << recovery.error;
    const auto state = deletionState(run.path());
    if (state == before) {
      ++oldStates;
    } else {
      EXPECT_EQ(state, after) << "kill at step " << killAt << " left a mix";
      ++newStates;
    }
    EXPECT_TRUE(leftovers(run.path()).empty()) << "kill at step " << killAt;
    if (code == 0) {
      break;
    }
  }
  EXPECT_EQ(oldStates, 1);  // killed before the journal was complete
  EXPECT_GE(newStates, 5);  // the three files, the removal, the journal's own removal
}

// The hook makes the journal write fail, as a full disk would, before anything else is touched, so
// nothing is pending and the message says nothing was deleted.
TEST_F(MacroDeletionTest, FullDiskBeforeTheJournalChangesNothing) {
  const auto before = deletionState(temp.path());
  const MacroDeletionPlan plan = planMacroDeletion(store, 1, paths(), current);
  profiles::setWriteFaultHookForTesting([](profiles::WriteStep step, const fs::path& target) {
    return step == profiles::WriteStep::Write && target.filename() == profiles::kJournalFileName;
  });
  const MacroDeletionResult result = applyMacroDeletion(store, plan);
  // Clearing the hook keeps it from affecting later tests in this process.
  profiles::setWriteFaultHookForTesting({});
  EXPECT_FALSE(result);
  EXPECT_FALSE(result.pending);
  EXPECT_NE(result.error.find("nothing was deleted"), std::string::npos) << result.error;
  EXPECT_EQ(deletionState(temp.path()), before);
  EXPECT_TRUE(leftovers(temp.path()).empty());
}

// Here the journal is written but the write of the other profile fails, so the result is pending,
// and the next read of the store completes the deletion from the journal.
TEST_F(MacroDeletionTest, FullDiskAfterTheJournalIsFinishedByTheNextReader) {
  const MacroDeletionPlan plan = planMacroDeletion(store, 1, paths(), current);
  profiles::setWriteFaultHookForTesting([&](profiles::WriteStep step, const fs::path& target) {
    return step == profiles::WriteStep::Write && target == other;
  });
  const MacroDeletionResult result = applyMacroDeletion(store, plan);
  profiles::setWriteFaultHookForTesting({});
  EXPECT_FALSE(result);
  EXPECT_TRUE(result.pending);
  // The current profile is repaired already, the other one not yet; reading the list
  // finishes the change.
  EXPECT_EQ(store.list().size(), 4U);
  // 0x700203 in the other profile has become 0x700103 once the list read finished the change.
  EXPECT_EQ(keysOf(other)[0].currentCode(), 0x700103U);
  EXPECT_FALSE(fs::exists(temp / "2024_02_02_00_00_00_002.mac"));
  EXPECT_TRUE(leftovers(temp.path()).empty());
}

// The profile list file names profile 009, which holds index 3; apply repairs it as well,
// renumbering it to index 2.
TEST_F(MacroDeletionTest, ProfilesListedMeanwhileAreRepairedToo) {
  // The plan was made before a profile holding macro 4 was added to the list.
  const MacroDeletionPlan plan = planMacroDeletion(store, 1, paths(), current);
  writeText(temp / "2024_01_01_00_00_00_009.Json", profileFile({{0x700300, 0x100100}}));
  writeText(
      temp / "ProfileList.ini",
      R"({"profilelist": [{"profilename": "late", "profileUUID": "2024_01_01_00_00_00_009"}]})");
  const MacroDeletionResult result = applyMacroDeletion(store, plan);
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(keysOf(temp / "2024_01_01_00_00_00_009.Json")[0].currentCode(), 0x700200U);
}

// The macro on index 0x31, that is 49, drops to 48, while consumer and gun-key codes are left
// alone even though their middle byte holds the deleted index 1.
TEST(KeyRepair, LastMacroAndOtherTypes) {
  profiles::KeyList keys = {
      profiles::KeyAssignmentRecord::make(0, 0x703100, 0x100100),  // macro 49
      profiles::KeyAssignmentRecord::make(1, 0x300100, 0x300100),  // consumer, p1 1
      profiles::KeyAssignmentRecord::make(2, 0x720100, 0x100100),  // gun key, p1 1
  };
  const KeyListRepair repair = repairKeysForDeletedMacro(keys, 1);
  // renumbered and reset hold positions in the key list, so 0 stands for the first record.
  EXPECT_EQ(repair.renumbered, std::vector<std::size_t>{0});
  EXPECT_TRUE(repair.reset.empty());
  EXPECT_EQ(keys[0].currentCode(), 0x703000U);
  EXPECT_EQ(keys[1].currentCode(), 0x300100U);
  EXPECT_EQ(keys[2].currentCode(), 0x720100U);
}

}  // namespace
}  // namespace zr::macro

/*
 * Tests ProfileList against a fresh temporary folder per test, where SetUp places the shipped
 * default profile under data and the profiles live under user. Every list object is built over the
 * same two paths, so several objects, threads or a forked process share one state on disk.
 * expectDiskMatches reloads into a new object to check that what one object shows is what it
 * stored. The fault hook set with setWriteFaultHookForTesting applies to every write until it is
 * set back to empty, so each test that sets it clears it before checking results. The last test
 * calls parseProfileList directly, without any folder.
 */
#include "core/profiles/profile_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>

#include "profiles/temp_folder.h"

namespace zr::profiles {
namespace {

using zr::testing::readText;
using zr::testing::TempFolder;
using zr::testing::writeText;

// Blank name and identifier; the light value 4 and the equaliser name "shipped" are markers that
// later tests look for to tell data copied from the default apart from user changes.
constexpr const char* kDefault = R"({"profilename": "", "profileUUID": "",
  "Device": [{"LightInfo": {"Light": 4},
              "CustomEQNameInfo": [{"Name": "shipped"}]}]})";

class ProfileListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the data folder is made here; the user folder is left for Load to create.
    std::filesystem::create_directories(dir.path() / "data");
    writeText(dir.path() / "data" / "default.Json", kDefault);
  }
  ProfileList makeList(DeviceKind kind = DeviceKind::Keyboard) {
    // A new, unloaded object each call, over the same folders as every other object in the test.
    return ProfileList(kind, dir.path() / "user", dir.path() / "data" / "default.Json");
  }
  ProfileList loaded(DeviceKind kind = DeviceKind::Keyboard) {
    ProfileList list = makeList(kind);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // a failed load still returns the list, and the reason is printed.
    const auto result = list.Load();
    EXPECT_TRUE(result) << result.reason;
    return list;
  }
  std::vector<std::string> names(const ProfileList& list) {
    // Shown names in list order, so a whole list can be compared in one expectation.
    std::vector<std::string> out;
    for (const auto& e : list.Entries()) {
      out.push_back(e.name);
    }
    return out;
  }
  // The list as another process would see it on disk.
  void expectDiskMatches(const ProfileList& list) {
    // Same kind, a new object, so nothing cached in the given list can hide a difference from the
    // stored files.
    ProfileList again = makeList(list.Kind());
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.Entries(), list.Entries());
    EXPECT_EQ(again.SelectedIndex(), list.SelectedIndex());
  }
  TempFolder dir;
  // Reads and writes JSON documents directly, past ProfileList, to check or tamper with what is on
  // disk.
  CJsonFile file;
};

TEST_F(ProfileListTest, FirstStartCreatesProfile1) {
  // An empty user folder gives one entry, selected, whose profile document is the default with
  // name and identifier filled in; Light 4 shows it came from the default.
  ProfileList list = loaded();
  ASSERT_EQ(names(list), std::vector<std::string>{"profile1"});
  EXPECT_EQ(list.SelectedIndex(), 0);
  EXPECT_TRUE(isSafeFileId(list.CurrentUuid()));
  const Json::Value stored = file.Read(list.ListPath());
  EXPECT_EQ(stored["profilelist"][0]["profilename"], "profile1");
  EXPECT_EQ(stored["profilelist"][0]["profileUUID"], list.CurrentUuid());
  // Stored entries carry a link flag of 0 and an empty link name besides name and identifier.
  EXPECT_EQ(stored["profilelist"][0]["profileislink"], 0);
  EXPECT_EQ(stored["profilelist"][0]["profilelinkmame"], "");
  EXPECT_EQ(stored["profileselect"], 0);
  const Json::Value profile = file.Read(list.CurrentProfilePath());
  EXPECT_EQ(profile["profilename"], "profile1");
  EXPECT_EQ(profile["profileUUID"], list.CurrentUuid());
  EXPECT_EQ(profile["Device"][0]["LightInfo"]["Light"], 4);
}

TEST_F(ProfileListTest, NamingRules) {
  ProfileList list = loaded();
  // profile1 and profile3 present: the next is profile2; case does not matter.
  ASSERT_TRUE(list.Create());  // profile2
  ASSERT_TRUE(list.Create());  // profile3
  ASSERT_TRUE(list.Select(1));
  ASSERT_TRUE(list.Delete());  // removes profile2
  ASSERT_TRUE(list.Select(0));
  ASSERT_TRUE(list.Rename("PROFILE1"));
  // Trace: after the creates and the delete the names are PROFILE1 and profile3; the numbers are
  // compared without case, so 1 and 3 count as taken and the lowest free one, 2, is used.
  const auto created = list.Create();
  ASSERT_TRUE(created);
  // The new entry is appended, after profile3, and its position comes back in created.index.
  EXPECT_EQ(list.Entries()[static_cast<std::size_t>(created.index)].name, "profile2");
  EXPECT_EQ(list.SelectedIndex(), 0);  // creating does not change the selection

  ASSERT_TRUE(list.Rename("A"));
  ASSERT_TRUE(list.Copy());
  ASSERT_TRUE(list.Copy());
  // Copies are appended at the end; the second copy ends up as "A copy copy", so it does not clash
  // with "A copy".
  EXPECT_EQ(names(list),
            (std::vector<std::string>{"A", "profile3", "profile2", "A copy", "A copy copy"}));

  struct RenameCase {
    std::string name;
    ProfileStatus status;
  };
  // Run in order against the selected entry "A": names blank after trimming whitespace are
  // refused, names of other entries are refused without regard to case ("a COPY" matches "A
  // copy"), and the entry's own name or a case variant of it is accepted.
  const RenameCase renames[] = {
      {"   ", ProfileStatus::NameBlank},
      {"", ProfileStatus::NameBlank},
      {"\t\n", ProfileStatus::NameBlank},
      {"PROFILE3", ProfileStatus::NameTaken},
      {"a COPY", ProfileStatus::NameTaken},
      {"A", ProfileStatus::Ok},
      {"a", ProfileStatus::Ok},
      {"Game 名", ProfileStatus::Ok},
  };
  for (const auto& c : renames) {
    EXPECT_EQ(list.Rename(c.name).status, c.status) << "'" << c.name << "'";
  }
  EXPECT_EQ(list.Entries()[0].name, "Game 名");
  // A rename also rewrites the name inside the profile document, not only the list.
  EXPECT_EQ(file.Read(list.CurrentProfilePath())["profilename"], "Game 名");
  expectDiskMatches(list);
}

TEST_F(ProfileListTest, ImportNamesAndRefusals) {
  ProfileList list = loaded();
  // The source carries its own name and identifier and an extra key; the test expects import to
  // take the name from the file name, give a new identifier and keep the other keys.
  writeText(dir / "game.json", R"({"profilename": "x", "profileUUID": "y", "extra": 1,
                                    "Device": [{"LightInfo": {"Light": 2}}]})");
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(list.Import(dir / "game.json"));
  }
  // The names the test fixes: the file name stem, then "game(1)", then "game(1)(2)" for the third
  // import; importing does not move the selection.
  EXPECT_EQ(names(list), (std::vector<std::string>{"profile1", "game", "game(1)", "game(1)(2)"}));
  EXPECT_EQ(list.SelectedIndex(), 0);
  const Json::Value imported = file.Read(list.ProfilePathAt(2));
  EXPECT_EQ(imported["profilename"], "game(1)");
  EXPECT_EQ(imported["profileUUID"], list.Entries()[2].uuid);
  EXPECT_EQ(imported["extra"], 1);

  // Each is refused: not JSON, not an object, no Device, an empty Device array, a Device item that
  // is not an object, Device as an object, a name that is not a string, no identifier, and an
  // empty file.
  const char* bad[] = {
      "not json",
      "[1, 2]",
      R"({"profilename": "x", "profileUUID": "y"})",
      R"({"profilename": "x", "profileUUID": "y", "Device": []})",
      R"({"profilename": "x", "profileUUID": "y", "Device": [5]})",
      R"({"profilename": "x", "profileUUID": "y", "Device": {"LightInfo": {}}})",
      R"({"profilename": 3, "profileUUID": "y", "Device": [{}]})",
      R"({"profilename": "x", "Device": [{}]})",
      "",
  };
  for (const char* content : bad) {
    writeText(dir / "bad.json", content);
    const auto result = list.Import(dir / "bad.json");
    EXPECT_EQ(result.status, ProfileStatus::BadImport) << content;
    EXPECT_FALSE(result.reason.empty());
  }
  // A file that does not exist is refused the same way; the count of 4 shows no refusal added an
  // entry.
  EXPECT_EQ(list.Import(dir / "missing.json").status, ProfileStatus::BadImport);
  EXPECT_EQ(list.Count(), 4u);
  expectDiskMatches(list);
}

TEST_F(ProfileListTest, DeleteSelectsThePreviousAndKeepsTheLast) {
  ProfileList list = loaded();
  ASSERT_TRUE(list.Create());
  ASSERT_TRUE(list.Create());
  const auto firstFile = list.ProfilePathAt(0);
  ASSERT_TRUE(std::filesystem::exists(firstFile));
  ASSERT_TRUE(list.Select(0));
  // Deleting the selected first entry leaves index 0 selected, now the next entry, and removes the
  // deleted profile's file.
  ASSERT_TRUE(list.Delete());
  EXPECT_EQ(list.SelectedIndex(), 0);
  EXPECT_FALSE(std::filesystem::exists(firstFile));
  ASSERT_TRUE(list.Create());  // three again
  ASSERT_TRUE(list.Select(2));
  // Deleting the selected last entry, index 2, selects the one before it, index 1.
  ASSERT_TRUE(list.Delete());
  EXPECT_EQ(list.SelectedIndex(), 1);
  ASSERT_TRUE(list.Delete());
  // The one remaining profile cannot be deleted, and its file stays.
  EXPECT_EQ(list.Delete().status, ProfileStatus::LastProfile);
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_TRUE(std::filesystem::exists(list.CurrentProfilePath()));
  expectDiskMatches(list);
}

TEST_F(ProfileListTest, CreateStopsAtFiftyButCopyAndImportDoNot) {
  ProfileList list = loaded();
  // The reason text checked below shows kMaxProfiles is 50.
  while (list.Count() < ProfileList::kMaxProfiles) {
    ASSERT_TRUE(list.Create());
  }
  const auto refused = list.Create();
  EXPECT_EQ(refused.status, ProfileStatus::LimitReached);
  EXPECT_NE(refused.reason.find("50"), std::string::npos);
  // Copy is not held to the limit and makes a 51st entry.
  EXPECT_TRUE(list.Copy());
  EXPECT_EQ(list.Count(), 51u);
  // With 51 entries the valid indices are 0 to 50, so 51 and -1 are both out of range.
  EXPECT_EQ(list.Select(51).status, ProfileStatus::BadIndex);
  EXPECT_EQ(list.Select(-1).status, ProfileStatus::BadIndex);
  std::set<std::string> uuids;
  for (const auto& e : list.Entries()) {
    // Identifiers must stay distinct although 51 profiles are made in one quick loop.
    EXPECT_TRUE(uuids.insert(e.uuid).second) << "identifier used twice: " << e.uuid;
  }
}

TEST_F(ProfileListTest, ResetReplacesTheSectionButAHeadsetKeepsItsCustomEqualisers) {
  for (DeviceKind kind : {DeviceKind::Keyboard, DeviceKind::Headset}) {
    // A scratch folder per kind, so the keyboard run leaves nothing for the headset run.
    TempFolder scratch;
    ProfileList list(kind, scratch.path(), dir.path() / "data" / "default.Json");
    ASSERT_TRUE(list.Load());
    ASSERT_TRUE(list.Rename("mine"));
    // The edits are written straight into the file, so the expectations below show that Reset
    // works from the document on disk.
    Json::Value doc = file.Read(list.CurrentProfilePath());
    doc["Device"][0]["LightInfo"]["Light"] = 1;
    doc["Device"][0]["CustomEQNameInfo"][0]["Name"] = "user preset";
    doc["Device"][0]["CustomEQHzValueInfo"][0][0]["value"] = 7;
    ASSERT_TRUE(file.Write(list.CurrentProfilePath(), doc));
    // Expected: Device is replaced from the default while name and identifier stay; a headset also
    // keeps its custom equaliser name and values, while a keyboard gets the default's "shipped"
    // and no value section, which the default lacks.
    ASSERT_TRUE(list.Reset());
    const Json::Value reset = file.Read(list.CurrentProfilePath());
    EXPECT_EQ(reset["profilename"], "mine");
    EXPECT_EQ(reset["profileUUID"], list.CurrentUuid());
    EXPECT_EQ(reset["Device"][0]["LightInfo"]["Light"], 4);
    if (kind == DeviceKind::Headset) {
      EXPECT_EQ(reset["Device"][0]["CustomEQNameInfo"][0]["Name"], "user preset");
      EXPECT_EQ(reset["Device"][0]["CustomEQHzValueInfo"][0][0]["value"], 7);
    } else {
      EXPECT_EQ(reset["Device"][0]["CustomEQNameInfo"][0]["Name"], "shipped");
      EXPECT_FALSE(reset["Device"][0].isMember("CustomEQHzValueInfo"));
    }
  }
}

TEST_F(ProfileListTest, ExportWritesTheSelectedDocumentUnchanged) {
  ProfileList list = loaded();
  ASSERT_TRUE(list.Create());
  ASSERT_TRUE(list.Select(1));
  const Json::Value original = file.Read(list.CurrentProfilePath());
  // The ".any" extension shows export does not depend on the file name.
  ASSERT_TRUE(list.Export(dir / "out.any"));
  EXPECT_EQ(file.Read(dir / "out.any"), original);
  // A round trip through import keeps the settings.
  ASSERT_TRUE(list.Import(dir / "out.any"));
  // The imported copy is appended at index 2 and its Device section matches the exported one.
  EXPECT_EQ(file.Read(list.ProfilePathAt(2))["Device"], original["Device"]);
}

TEST_F(ProfileListTest, UnreadableListIsRebuiltFromTheProfileFiles) {
  {
    // Three profiles: "first", then "profile1", since the rename freed that name, then "default",
    // named after the imported file; the object is gone when the block ends.
    ProfileList list = loaded();
    ASSERT_TRUE(list.Rename("first"));
    ASSERT_TRUE(list.Create());
    ASSERT_TRUE(list.Import(dir.path() / "data" / "default.Json"));  // named "default"
  }
  const auto listPath = dir.path() / "user" / ProfileList::kListFileName;
  // Truncated JSON, and JSON of the wrong type; each time Load succeeds, keeps the broken text
  // aside exactly, rebuilds the entries from the profile documents' names and selects index 0.
  for (const char* broken : {"{\"profilelist\": [", "[\"not a list\"]"}) {
    writeText(listPath, broken);
    ProfileList list = makeList();
    const auto result = list.Load();
    ASSERT_TRUE(result) << result.reason;
    ASSERT_TRUE(result.keptCorrupt) << broken;
    EXPECT_EQ(readText(*result.keptCorrupt), broken);
    EXPECT_EQ(names(list), (std::vector<std::string>{"first", "profile1", "default"}));
    EXPECT_EQ(list.SelectedIndex(), 0);
    expectDiskMatches(list);
  }
  // An empty list is rebuilt the same way rather than reset to one new profile.
  writeText(listPath, R"({"profilelist": [], "profileselect": 0})");
  ProfileList list = makeList();
  ASSERT_TRUE(list.Load());
  EXPECT_EQ(list.Count(), 3u);
}

TEST_F(ProfileListTest, EntriesLeftOutAreKeptInACopyAndNamedWithTheReason) {
  std::filesystem::create_directories(dir.path() / "user");
  // Entry 1 is fine; 2 has an identifier with path parts; 3 repeats entry 1's identifier; 4 has
  // none; 5 has a name that is not a string. The selection 9 is out of range and "keep" is a key
  // the list does not use.
  writeText(dir.path() / "user" / ProfileList::kListFileName, R"({"profilelist": [
      {"profilename": "ok", "profileUUID": "2024_01_01_00_00_00_000"},
      {"profilename": "evil", "profileUUID": "../../escape"},
      {"profilename": "dup", "profileUUID": "2024_01_01_00_00_00_000"},
      {"profilename": "no id"},
      {"profilename": 5, "profileUUID": "2024_01_01_00_00_00_001"}],
    "profileselect": 9, "keep": "me"})");
  const std::string original = readText(dir.path() / "user" / ProfileList::kListFileName);
  ProfileList list = makeList();
  const auto result = list.Load();
  ASSERT_TRUE(result) << result.reason;
  // Entry 5 is kept and shown under its identifier, the selection falls back to 0, and the notes
  // number entries from 1.
  EXPECT_EQ(names(list), (std::vector<std::string>{"ok", "2024_01_01_00_00_00_001"}));
  EXPECT_EQ(list.SelectedIndex(), 0);
  ASSERT_TRUE(result.keptCorrupt);
  EXPECT_EQ(readText(*result.keptCorrupt), original);
  std::string notes;
  for (const auto& note : result.notes) {
    notes += note + "\n";
  }
  EXPECT_NE(notes.find("entry 2 \"evil\" was left out: it has no usable identifier"),
            std::string::npos)
      << notes;
  EXPECT_NE(notes.find("entry 3 \"dup\" was left out: it has the same identifier"),
            std::string::npos)
      << notes;
  EXPECT_NE(notes.find("entry 4 \"no id\" was left out: it has no usable identifier"),
            std::string::npos)
      << notes;
  const Json::Value stored = file.Read(list.ListPath());
  EXPECT_EQ(stored["profilelist"].size(), 2u);
  // Unknown keys survive the rewrite of the list.
  EXPECT_EQ(stored["keep"], "me");
  // Nothing more is dropped, so the next load keeps no further copy.
  ProfileList again = makeList();
  const auto second = again.Load();
  EXPECT_FALSE(second.keptCorrupt);
  EXPECT_TRUE(second.notes.empty());
}

// A rewrite (here: an orphaned profile is adopted) that would change what the program does not
// own keeps the list as it was; a rewrite that loses nothing keeps no copy.
TEST_F(ProfileListTest, ARewriteThatWouldChangeForeignTextKeepsTheListAsItWas) {
  std::string uuid;
  {
    ProfileList list = loaded();
    uuid = list.Entries()[0].uuid;
  }
  const auto user = dir.path() / "user";
  const auto listPath = user / ProfileList::kListFileName;
  // A valid list with the profile's real identifier; each case appends a different ending.
  const std::string entry =
      R"({"profilelist": [{"profilename": "profile1", "profileUUID": ")" + uuid + R"("}], )";
  const struct {
    std::string text;
    bool copied;
  } cases[] = {
      {entry + "\"note\": \"ok\"}", false},
      {entry + "\"note\": \"caf\x81\"}", true},     // not UTF-8
      {entry + "\"note\": 1} trailing", true},      // text after the list
      {entry + "\"note\": 1, \"note\": 2}", true},  // a key given twice
  };
  // Orphan files pile up across cases, so case k expects k adopted files plus the one listed
  // entry. An orphan without an identifier and with an empty Device array is still adopted.
  int orphan = 0;
  // Only the first text would come back the same after the rewrite; text that is not UTF-8, text
  // after the object, and a repeated key would be lost, so those are kept aside.
  for (const auto& c : cases) {
    writeText(listPath, c.text);
    writeText(user / ("2031_01_01_00_00_00_00" + std::to_string(orphan++) + ".Json"),
              R"({"profilename": "adopted", "Device": []})");
    ProfileList list = makeList();
    const auto result = list.Load();
    ASSERT_TRUE(result) << result.reason;
    EXPECT_EQ(list.Entries().size(), static_cast<std::size_t>(orphan) + 1) << c.text;
    EXPECT_EQ(result.keptCorrupt.has_value(), c.copied) << c.text;
    if (result.keptCorrupt) {
      EXPECT_EQ(readText(*result.keptCorrupt), c.text);
    }
  }
}

TEST_F(ProfileListTest, ListOfTheWrongShapeIsKeptBeforeItIsRebuilt) {
  {
    ProfileList list = loaded();
    ASSERT_TRUE(list.Rename("first"));
  }
  const auto listPath = dir.path() / "user" / ProfileList::kListFileName;
  // A string, an object in place of the array, and a bare number; each is kept aside and the entry
  // is rebuilt from the one profile file.
  for (const char* shape : {R"({"profilelist": "x"})", R"({"profilelist": {"a": 1}})", "7"}) {
    writeText(listPath, shape);
    ProfileList list = makeList();
    const auto result = list.Load();
    ASSERT_TRUE(result) << result.reason;
    ASSERT_TRUE(result.keptCorrupt) << shape;
    EXPECT_EQ(readText(*result.keptCorrupt), shape);
    EXPECT_EQ(names(list), std::vector<std::string>{"first"}) << shape;
    expectDiskMatches(list);
  }
}

TEST_F(ProfileListTest, RenameRebuildsAnUnreadableProfileFileOrSaysOnlyTheListChanged) {
  ProfileList list = loaded();
  writeText(list.CurrentProfilePath(), "{\"Device\": [");
  // The profile file is unreadable: the rename rebuilds it from the default with the new name and
  // the same identifier, and the broken text is kept aside.
  auto result = list.Rename("fixed");
  ASSERT_TRUE(result) << result.reason;
  ASSERT_TRUE(result.keptCorrupt);
  EXPECT_EQ(readText(*result.keptCorrupt), "{\"Device\": [");
  Json::Value doc = file.Read(list.CurrentProfilePath());
  EXPECT_EQ(doc["profilename"], "fixed");
  EXPECT_EQ(doc["profileUUID"], list.CurrentUuid());
  EXPECT_EQ(doc["Device"][0]["LightInfo"]["Light"], 4);

  // Without a default profile the file cannot be made again: the list alone is renamed, and
  // the result says so.
  std::filesystem::remove(dir.path() / "data" / "default.Json");
  // With no default to rebuild from, the rename gives PartlyDone: the list takes the name and the
  // broken file is left as it is.
  writeText(list.CurrentProfilePath(), "garbage");
  result = list.Rename("again");
  EXPECT_EQ(result.status, ProfileStatus::PartlyDone);
  EXPECT_NE(result.reason.find("only the list was renamed"), std::string::npos) << result.reason;
  EXPECT_EQ(names(list), std::vector<std::string>{"again"});
  EXPECT_EQ(readText(list.CurrentProfilePath()), "garbage");
  expectDiskMatches(list);
}

TEST_F(ProfileListTest, FailedWritesChangeNothing) {
  ProfileList list = loaded();
  ASSERT_TRUE(list.Create());
  // Snapshots of the entries and of the user folder's file names, so a leftover temp file or
  // journal would show at the end.
  const auto before = list.Entries();
  const auto secondFile = list.ProfilePathAt(1);
  const auto userFiles = TempFolder::entriesOf(dir.path() / "user");
  // A full disk fails the first write of each change: the list itself for a selection, the
  // journal for the changes of several files.
  auto failWrites = [](WriteStep step, const fs::path& target) {
    return step == WriteStep::Write && (target.filename() == ProfileList::kListFileName ||
                                        target.filename() == kJournalFileName);
  };
  setWriteFaultHookForTesting(failWrites);
  EXPECT_EQ(list.Select(1).status, ProfileStatus::WriteFailed);
  EXPECT_EQ(list.SelectedIndex(), 0);
  EXPECT_EQ(list.Create().status, ProfileStatus::WriteFailed);
  // Imports the list's own first profile file, a valid source, so only the failing write can
  // refuse it.
  EXPECT_EQ(list.Import(list.ProfilePathAt(0)).status, ProfileStatus::WriteFailed);
  EXPECT_EQ(list.Rename("new").status, ProfileStatus::WriteFailed);
  EXPECT_EQ(list.Copy().status, ProfileStatus::WriteFailed);
  // The hook is cleared so this selection succeeds, and the delete below targets the second
  // profile, whose file must survive.
  setWriteFaultHookForTesting({});
  ASSERT_TRUE(list.Select(1));
  setWriteFaultHookForTesting(failWrites);
  EXPECT_EQ(list.Delete().status, ProfileStatus::WriteFailed);
  setWriteFaultHookForTesting({});
  EXPECT_TRUE(std::filesystem::exists(secondFile));
  EXPECT_EQ(list.Entries(), before);
  EXPECT_EQ(TempFolder::entriesOf(dir.path() / "user"), userFiles);
  // After every refusal the entries, the files on disk and the reloaded list are all as they were.
  expectDiskMatches(list);
}

TEST_F(ProfileListTest, AChangeInterruptedAfterItsJournalIsFinishedAtTheNextLoad) {
  ProfileList list = loaded();
  ASSERT_TRUE(list.Create());
  ASSERT_TRUE(list.Select(1));
  const auto removedFile = list.CurrentProfilePath();
  // The disk fills up after the journal is written: the list is not rewritten yet.
  setWriteFaultHookForTesting([](WriteStep step, const fs::path& target) {
    return step == WriteStep::Rename && target.filename() == ProfileList::kListFileName;
  });
  const auto result = list.Delete();
  setWriteFaultHookForTesting({});
  EXPECT_EQ(result.status, ProfileStatus::WriteFailed);
  EXPECT_NE(result.reason.find("finished when the folder is next loaded"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "user" / kJournalFileName));

  // A new object's Load finishes the journaled delete: the entry and its file are gone, and the
  // journal is removed.
  ProfileList other = makeList();
  ASSERT_TRUE(other.Load());
  EXPECT_EQ(names(other), std::vector<std::string>{"profile1"});
  EXPECT_FALSE(std::filesystem::exists(removedFile));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "user" / kJournalFileName));
}

TEST_F(ProfileListTest, LoadAdoptsOrphanedProfilesAndRemovesStaleTempFiles) {
  ProfileList list = loaded();
  const auto user = dir.path() / "user";
  // A profile file no entry names (a program killed between the file and the list) ...
  writeText(user / "2030_01_01_00_00_00_000.Json",
            R"({"profilename": "profile1", "Device": [{"LightInfo": {"Light": 2}}]})");
  // ... files that are no profiles, and temp files of a dead process and of this one.
  writeText(user / "2030_01_01_00_00_00_001.Json", "[1]");
  writeText(user / "notes.txt", "mine");
  // The child exits at once and is reaped, so its pid belongs to a process that has ended.
  const pid_t dead = [] {
    const pid_t child = fork();
    if (child == 0) {
      _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
  }();
  // Temp files are named after the list file, the writer's pid and a counter; one of the ended
  // child and one of this running process.
  const std::string stale = ".ProfileList.ini.tmp-" + std::to_string(dead) + "-3";
  const std::string live = ".ProfileList.ini.tmp-" + std::to_string(getpid()) + "-99";
  writeText(user / stale, "half");
  writeText(user / live, "busy");

  ProfileList again = makeList();
  const auto result = again.Load();
  ASSERT_TRUE(result) << result.reason;
  // The orphan is adopted as "profile1(1)", its identifier taken from its file name, with one note
  // naming the file.
  EXPECT_EQ(names(again), (std::vector<std::string>{"profile1", "profile1(1)"}));
  EXPECT_EQ(again.Entries()[1].uuid, "2030_01_01_00_00_00_000");
  ASSERT_EQ(result.notes.size(), 1u);
  EXPECT_NE(result.notes[0].find("2030_01_01_00_00_00_000.Json"), std::string::npos);
  // The dead process's temp file is removed, this process's is left, and the file holding "[1]" is
  // neither adopted nor removed.
  EXPECT_FALSE(std::filesystem::exists(user / stale));
  EXPECT_TRUE(std::filesystem::exists(user / live));
  EXPECT_TRUE(std::filesystem::exists(user / "2030_01_01_00_00_00_001.Json"));
  expectDiskMatches(again);
}

TEST_F(ProfileListTest, MissingDefaultProfileIsReported) {
  ProfileList list(DeviceKind::Mouse, dir.path() / "user", dir.path() / "nowhere.Json");
  const auto result = list.Load();
  EXPECT_EQ(result.status, ProfileStatus::NoDefault);
  // The reason names the missing default's path.
  EXPECT_NE(result.reason.find("nowhere.Json"), std::string::npos);
}

}  // namespace
}  // namespace zr::profiles

namespace zr::profiles {
namespace {

// Same fixture and folders; the tests here use several lists at once.
class ProfileListSharingTest : public ProfileListTest {};

TEST_F(ProfileListSharingTest, AStaleObjectChangesTheListAsItIsOnDisk) {
  ProfileList window = loaded();
  ProfileList tool = loaded();
  // Tool and window each loaded one profile; the window does not reload before it creates.
  ASSERT_TRUE(tool.Create());  // the window does not know of profile2
  ASSERT_TRUE(window.Create());
  // Create works from the list on disk, so the window gets profile3 and then shows all three.
  EXPECT_EQ(names(window), (std::vector<std::string>{"profile1", "profile2", "profile3"}));
  // Indices are checked against the object's own entries, and the tool still shows two.
  EXPECT_EQ(tool.Select(2).status, ProfileStatus::BadIndex);  // not shown by the tool yet
  ASSERT_TRUE(tool.Load());
  ASSERT_TRUE(tool.Select(2));
  ASSERT_TRUE(tool.Rename("tool's"));
  // The window still shows profile1 selected: its rename is of profile1, not of profile3.
  ASSERT_TRUE(window.Rename("window's"));
  EXPECT_EQ(names(window), (std::vector<std::string>{"window's", "profile2", "tool's"}));
  // Afterwards the window shows the selection stored on disk, which the tool set to 2.
  EXPECT_EQ(window.SelectedIndex(), 2);
  // A profile deleted by one is not renamed or deleted again by the other.
  ASSERT_TRUE(window.Select(1));
  ASSERT_TRUE(tool.Load());
  ASSERT_TRUE(tool.Delete());
  // The tool deleted the profile the window selected, so the window's rename is refused with
  // Changed.
  EXPECT_EQ(window.Rename("gone").status, ProfileStatus::Changed);
  // The refusal leaves the window showing the list as it is now.
  EXPECT_EQ(names(window), (std::vector<std::string>{"window's", "tool's"}));
  // The window now shows the two remaining entries, with the selection moved back to index 0.
  EXPECT_EQ(window.SelectedIndex(), 0);
  expectDiskMatches(window);
}

TEST_F(ProfileListSharingTest, WritersInThreadsAndAnotherProcessLoseNothing) {
  ASSERT_TRUE(loaded().Rename("base"));
  constexpr int kEach = 6;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child ends with _exit, so no destructor runs there; the fixture's TempFolder would
  // otherwise remove the shared folder under the parent.
  if (child == 0) {
    ProfileList list = makeList();
    bool ok = static_cast<bool>(list.Load());
    for (int i = 0; i < kEach; ++i) {
      // Copy is the first operand, so every copy runs even after an earlier failure.
      ok = list.Copy().ok() && ok;
    }
    _exit(ok ? 0 : 1);
  }
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 2; ++t) {
    // Two threads with their own objects create at the same time as the child copies.
    threads.emplace_back([&] {
      ProfileList list = makeList();
      if (!list.Load()) {
        ++failures;
      }
      for (int i = 0; i < kEach; ++i) {
        if (!list.Create()) {
          ++failures;
        }
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(failures.load(), 0);
  ProfileList after = loaded();
  // The base profile plus six profiles from each of three writers; names must be distinct and each
  // entry's file must exist.
  EXPECT_EQ(after.Count(), 1u + 3u * kEach);
  std::set<std::string> distinct;
  for (const auto& entry : after.Entries()) {
    EXPECT_TRUE(distinct.insert(entry.name).second) << "name used twice: " << entry.name;
    EXPECT_TRUE(std::filesystem::exists(after.Folder() / (entry.uuid + ".Json")));
  }
}

TEST_F(ProfileListSharingTest, NewFoldersAndFilesArePrivateAndOldFoldersKeepTheirMode) {
  namespace sfs = std::filesystem;
  const auto modeOf = [](const sfs::path& path) {
    return sfs::status(path).permissions() & sfs::perms::all;
  };
  // With a mask of 022 new folders would be 0755 unless made with an explicit mode; the mask is
  // restored right after the call.
  const mode_t oldMask = umask(022);
  const sfs::path existing = dir.path() / "shared";
  sfs::create_directories(existing);
  sfs::permissions(existing, sfs::perms::owner_all | sfs::perms::group_read |
                                 sfs::perms::group_exec | sfs::perms::others_read |
                                 sfs::perms::others_exec);
  std::string error;
  ASSERT_TRUE(ensureFolder(existing / "ZR Keyboard" / "keyboard", &error)) << error;
  umask(oldMask);
  // The existing folder keeps 0755, while the two folders ensureFolder makes are owner-only.
  EXPECT_EQ(modeOf(existing), sfs::perms(0755));
  EXPECT_EQ(modeOf(existing / "ZR Keyboard"), sfs::perms::owner_all);
  EXPECT_EQ(modeOf(existing / "ZR Keyboard" / "keyboard"), sfs::perms::owner_all);

  ProfileList list(DeviceKind::Keyboard, existing / "ZR Keyboard" / "keyboard",
                   dir.path() / "data" / "default.Json");
  ASSERT_TRUE(list.Load());
  ASSERT_TRUE(list.Create());
  // Every file the list writes, the list and both profiles, is owner read and write only.
  for (const auto& name : TempFolder::entriesOf(list.Folder())) {
    EXPECT_EQ(modeOf(list.Folder() / name), sfs::perms::owner_read | sfs::perms::owner_write)
        << name;
  }
}

TEST(ParsedProfileListTest, WhatTheReadOfTheListKeepsAndWhatItMustNotLose) {
  struct Case {
    const char* text;
    std::vector<ProfileEntry> entries;
    int selected;
    bool usable, dirty, keepCopy;
  };
  // Fields per case: entries kept, selection, whether the list is usable, whether it needs a
  // rewrite, and whether the old text must be kept aside. The first case shows a blank name
  // replaced by the identifier.
  const Case cases[] = {
      {R"({"profilelist": [{"profilename": "a", "profileUUID": "u1"},
                           {"profilename": " ", "profileUUID": "u2"}], "profileselect": 1})",
       {{"a", "u1"}, {"u2", "u2"}},
       1,
       true,
       false,
       false},
      // Left out, and so kept in a copy: no object, an unsafe identifier, a repeated one.
      {R"({"profilelist": [7, {"profilename": "x", "profileUUID": "../x"},
                           {"profilename": "b", "profileUUID": "u1"},
                           {"profilename": "c", "profileUUID": "u1"}]})",
       {{"b", "u1"}},
       0,
       true,
       true,
       true},
      // An identifier of blanks would be the shown name of a profile without one.
      {R"({"profilelist": [{"profileUUID": " "}, {"profileUUID": "u3"}]})",
       {{"u3", "u3"}},
       0,
       true,
       true,
       true},
      {R"({"profileselect": 3})", {}, 3, true, false, false},
      {R"({"profilelist": {"profileUUID": "u1"}})", {}, 0, false, true, true},
      {R"([1, 2])", {}, 0, false, true, true},
      // Unreadable: rewritten, and the writer keeps the old file aside by itself.
      {R"({"profilelist": [)", {}, 0, false, true, false},
      {"", {}, 0, false, false, false},
  };
  // parseProfileList takes an already parsed document; the last two cases are the truncated and
  // the empty text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedProfileList parsed = parseProfileList(CJsonFile::ParseText(c.text));
    EXPECT_EQ(parsed.entries, c.entries);
    EXPECT_EQ(parsed.selected, c.selected);
    EXPECT_EQ(parsed.usable, c.usable);
    EXPECT_EQ(parsed.dirty, c.dirty);
    EXPECT_EQ(parsed.keepCopy, c.keepCopy);
    // Notes are given exactly when a rewrite is needed.
    EXPECT_EQ(parsed.notes.empty(), !c.dirty);
  }
}

}  // namespace
}  // namespace zr::profiles

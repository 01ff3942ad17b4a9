// The rule file: what is read from it, what is left out (and kept), private atomic writes.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/profiles/json_file.h"
#include "core/rules/rule_set.h"
#include "profiles/temp_folder.h"

namespace zr::rules::testing {
namespace {

namespace fs = std::filesystem;

// Whole text of a file, for comparing before and after a write.
std::string readAll(const fs::path& path) {
  return profiles::CJsonFile().ReadText(path);
}

// Files whose names contain ".corrupt-" are the copies kept aside before a rewrite.
std::vector<fs::path> keptFiles(const fs::path& folder) {
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
      kept.push_back(entry.path());
    }
  }
  return kept;
}

class RuleFile : public ::testing::Test {
 protected:
  zr::testing::TempFolder folder_;
  // The parent folder does not exist until writeRaw runs, so the first write test shows
  // changeRuleFile creating it.
  fs::path path_ = folder_.path() / "ZR Keyboard" / "rules.json";

  void writeRaw(const std::string& text) {
    fs::create_directories(path_.parent_path());
    std::ofstream(path_, std::ios::binary) << text;
  }
};

// written receives the set as saved. Reading the file back must give the same set with nothing
// lost, and 0600 means only the owner may read and write it.
TEST_F(RuleFile, ChangesAreWrittenPrivatelyAndReadBackTheSame) {
  RuleSet written;
  const RuleWrite write = changeRuleFile(
      path_,
      [](RuleSet& set, std::string*) {
        Rule rule;
        rule.id = newRuleId(set);
        rule.match = MatchBy::SteamApp;
        rule.program = "730";
        rule.title = "Counter game";
        rule.profiles = {{DeviceKind::Keyboard, "2024_01_01_10_00_00_000"},
                         {DeviceKind::Headset, "hd-1"}};
        set.rules.push_back(rule);
        set.notify = true;
        return true;
      },
      &written);
  ASSERT_TRUE(write) << write.error;
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const RuleLoad load = loadRuleFile(path_);
  EXPECT_TRUE(load.ok);
  EXPECT_FALSE(load.lossy);
  EXPECT_EQ(load.set, written);
  // shownName gives the title when one is set, not the program.
  EXPECT_EQ(load.set.rules.at(0).shownName(), "Counter game");

  // A refused change leaves the file alone.
  const std::string before = readAll(path_);
  // The callback clears the rules but returns false with a reason. That reason becomes the error,
  // and the file text stays as it was.
  const RuleWrite refused = changeRuleFile(path_, [](RuleSet& set, std::string* why) {
    set.rules.clear();
    *why = "no";
    return false;
  });
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.error, "no");
  EXPECT_EQ(readAll(path_), before);
}

TEST_F(RuleFile, UnusableEntriesAreLeftOutWithNotesAndTheFileIsKeptBeforeTheRewrite) {
  const std::string text = R"({"paused": true, "rules": [
    {"id": "x", "match": "name", "program": "game", "profiles": {"keyboard": "k1", "toaster": "t",
                                                                  "mouse": "../evil"}},
    {"id": "x", "match": "path", "program": "/opt/other"},
    {"match": "colour", "program": "game"},
    {"match": "path", "program": "relative/game"},
    {"match": "steam", "program": "12ab"},
    {"match": "name", "program": "   "},
    7
  ]})";
  writeRaw(text);
  // Two rules survive: the first with only its keyboard profile, the second under a new id. The
  // other entries are dropped, and the load is lossy with seven notes.
  const RuleLoad load = loadRuleFile(path_);
  ASSERT_TRUE(load.ok);
  EXPECT_TRUE(load.lossy);
  EXPECT_TRUE(load.set.paused);
  ASSERT_EQ(load.set.rules.size(), 2u);
  EXPECT_EQ(load.set.rules[0].profiles,
            (std::map<DeviceKind, std::string>{{DeviceKind::Keyboard, "k1"}}));
  EXPECT_NE(load.set.rules[1].id, "x");  // a second "x" gets an identifier of its own
  EXPECT_EQ(load.notes.size(), 7u);

  // The first successful write after a lossy load copies the old text aside. keptCorrupt names
  // that copy, which matches the original byte for byte, and the rewritten file then loads with no
  // loss.
  const RuleWrite write = changeRuleFile(path_, [](RuleSet& set, std::string*) {
    set.paused = false;
    return true;
  });
  ASSERT_TRUE(write) << write.error;
  ASSERT_TRUE(write.keptCorrupt);
  EXPECT_EQ(readAll(*write.keptCorrupt), text);
  const RuleLoad again = loadRuleFile(path_);
  EXPECT_FALSE(again.lossy);
  EXPECT_EQ(again.set.rules.size(), 2u);
}

TEST_F(RuleFile, AFileOfTheWrongKindIsKeptAsideAndReplaced) {
  // Broken JSON, a top-level array, and rules given as an object each load as an empty set with
  // notes, not as a failure. Each is kept aside on the next write, and the copy is removed so the
  // folder ends with none.
  for (const std::string& text : {std::string("{\"rules\": [ nope"), std::string("[1, 2]"),
                                  std::string("{\"rules\": {\"a\": 1}}")}) {
    writeRaw(text);
    const RuleLoad load = loadRuleFile(path_);
    EXPECT_TRUE(load.ok);
    EXPECT_TRUE(load.set.rules.empty());
    EXPECT_FALSE(load.notes.empty()) << text;
    const RuleWrite write = changeRuleFile(path_, [](RuleSet&, std::string*) { return true; });
    ASSERT_TRUE(write) << write.error;
    ASSERT_TRUE(write.keptCorrupt) << text;
    EXPECT_EQ(readAll(*write.keptCorrupt), text);
    EXPECT_FALSE(loadRuleFile(path_).lossy);
    fs::remove(*write.keptCorrupt);
  }
  EXPECT_TRUE(keptFiles(path_.parent_path()).empty());
}

// A folder at the path makes loading fail outright. changeRuleFile then refuses, so what could not
// be read is never replaced.
TEST_F(RuleFile, AFileThatCannotBeReadIsNeverReplaced) {
  fs::create_directories(path_);  // a folder where the file should be
  const RuleLoad load = loadRuleFile(path_);
  EXPECT_FALSE(load.ok);
  EXPECT_FALSE(changeRuleFile(path_, [](RuleSet&, std::string*) { return true; }));
  EXPECT_TRUE(fs::is_directory(path_));
}

// checkProgram returns an empty string for a usable program and a reason otherwise. Names may not
// hold a slash or a line break, and paths must start with '/'. Steam ids are digits only, and 21
// digits are too many. A 5000-character name is refused.
TEST(RuleProgram, EachWayOfNamingAProgramIsChecked) {
  struct Case {
    MatchBy by;
    std::string program;
    bool usable;
  };
  const Case cases[] = {
      {MatchBy::Name, "game.exe", true},
      {MatchBy::Name, "", false},
      {MatchBy::Name, "bin/game", false},
      {MatchBy::Name, "ga\nme", false},
      {MatchBy::Path, "/opt/game", true},
      {MatchBy::Path, "opt/game", false},
      {MatchBy::SteamApp, "730", true},
      {MatchBy::SteamApp, "73O", false},
      {MatchBy::SteamApp, std::string(21, '1'), false},
      {MatchBy::Name, std::string(5000, 'a'), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(checkProgram(c.by, c.program).empty(), c.usable) << c.program;
  }
}

}  // namespace
}  // namespace zr::rules::testing

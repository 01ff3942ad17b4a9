#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/macro/macro_deletion.h"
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
  return R"({"profilename": "p", "Other": [1, 2], "Device": [{"LightInfo": {"Light": 3}, "KeyList": [)" +
         list + R"(]}, {"second": true}]})";
}

profiles::KeyList keysOf(const fs::path& path) {
  const Json::Value doc = profiles::CJsonFile().Read(path);
  return profiles::readKeyList(doc["Device"][0]);
}

class MacroDeletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string list = R"({"MacroInfo": [)";
    for (int i = 1; i <= 5; ++i) {
      const std::string guid = "2024_02_02_00_00_00_00" + std::to_string(i);
      list += (i > 1 ? "," : "") + std::string(R"({"MacroName": "macro_)") + std::to_string(i) +
              R"(", "Guid": ")" + guid + R"("})";
      writeText(temp / (guid + ".mac"), R"({"Events": [], "Version": 64})");
    }
    writeText(temp / "macro.config", list + "]}");
    // Current profile: macro 1 (play), macro 3 (repeat 5 times), a plain key, macro 0.
    writeText(current, profileFile({{0x700100, 0x100100},
                                    {0x710305, 0x100200},
                                    {0x200004, 0x200004},
                                    {0x700002, 0x100400}}));
    // Another profile: macros 2, 4 and 1.
    writeText(other,
              profileFile({{0x700203, 0x130100}, {0x710409, 0x200005}, {0x700100, 0xA01B00}}));
    writeText(untouched, profileFile({{0x200004, 0x200004}, {0x700000, 0x100100}}));
    writeText(corrupt, "{\"Device\": [ {\"KeyList\": [ {\"Assignment\": 7340288");
  }

  std::vector<fs::path> paths() const { return {current, other, untouched, corrupt, missing}; }

  TempFolder temp;
  MacroStore store{temp.path()};
  fs::path current = temp / "2024_01_01_00_00_00_001.Json";
  fs::path other = temp / "2024_01_01_00_00_00_002.Json";
  fs::path untouched = temp / "2024_01_01_00_00_00_003.Json";
  fs::path corrupt = temp / "2024_01_01_00_00_00_004.Json";
  fs::path missing = temp / "2024_01_01_00_00_00_005.Json";
};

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
  EXPECT_EQ(a[0].bytes, (Bytes{0, 0, 0x10, 0x01, 0x00, 0, 0, 0, 0x10, 0x01, 0x00, 0}));  // default
  EXPECT_EQ(a[1].bytes, (Bytes{1, 0, 0x71, 0x02, 0x05, 0, 1, 0, 0x10, 0x02, 0x00, 0}));  // 3 -> 2
  EXPECT_EQ(a[2].bytes, (Bytes{2, 0, 0x20, 0x00, 0x04, 0, 2, 0, 0x20, 0x00, 0x04, 0}));
  EXPECT_EQ(a[3].bytes, (Bytes{3, 0, 0x70, 0x00, 0x02, 0, 3, 0, 0x10, 0x04, 0x00, 0}));  // kept
  const profiles::KeyList b = keysOf(other);
  ASSERT_EQ(b.size(), 3U);
  EXPECT_EQ(b[0].bytes, (Bytes{0, 0, 0x70, 0x01, 0x03, 0, 0, 0, 0x13, 0x01, 0x00, 0}));  // 2 -> 1
  EXPECT_EQ(b[1].bytes, (Bytes{1, 0, 0x71, 0x03, 0x09, 0, 1, 0, 0x20, 0x00, 0x05, 0}));  // 4 -> 3
  EXPECT_EQ(b[2].bytes, (Bytes{2, 0, 0xA0, 0x1B, 0x00, 0, 2, 0, 0xA0, 0x1B, 0x00, 0}));  // default

  // Everything else in the repaired files stays.
  const Json::Value doc = profiles::CJsonFile().Read(other);
  EXPECT_EQ(doc["profilename"].asString(), "p");
  EXPECT_EQ(doc["Other"].size(), 2U);
  EXPECT_EQ(doc["Device"][0]["LightInfo"]["Light"].asInt(), 3);
  EXPECT_TRUE(doc["Device"][1]["second"].asBool());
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

TEST_F(MacroDeletionTest, ConsentOnlyWhenTheCurrentProfileUsesTheMacro) {
  // Macro 2 is used by the other profile only; the current one just renumbers macro 3.
  const MacroDeletionPlan plan = planMacroDeletion(store, 2, paths(), current);
  ASSERT_TRUE(plan.ok);
  EXPECT_FALSE(plan.currentUsesMacro);
  EXPECT_FALSE(planMacroDeletion(store, 9, paths(), current).ok);
}

TEST_F(MacroDeletionTest, ListChangedMeanwhileDeletesNothing) {
  const MacroDeletionPlan plan = planMacroDeletion(store, 1, paths(), current);
  ASSERT_TRUE(store.remove(0));  // the macro now at position 1 is another one
  const std::string currentBefore = readText(current);
  const MacroDeletionResult result = applyMacroDeletion(store, plan);
  EXPECT_FALSE(result);
  EXPECT_EQ(readText(current), currentBefore);
  EXPECT_EQ(store.list().size(), 4U);
}

TEST(KeyRepair, LastMacroAndOtherTypes) {
  profiles::KeyList keys = {
      profiles::KeyAssignmentRecord::make(0, 0x703100, 0x100100),  // macro 49
      profiles::KeyAssignmentRecord::make(1, 0x300100, 0x300100),  // consumer, p1 1
      profiles::KeyAssignmentRecord::make(2, 0x720100, 0x100100),  // gun key, p1 1
  };
  const KeyListRepair repair = repairKeysForDeletedMacro(keys, 1);
  EXPECT_EQ(repair.renumbered, std::vector<std::size_t>{0});
  EXPECT_TRUE(repair.reset.empty());
  EXPECT_EQ(keys[0].currentCode(), 0x703000U);
  EXPECT_EQ(keys[1].currentCode(), 0x300100U);
  EXPECT_EQ(keys[2].currentCode(), 0x720100U);
}

}  // namespace
}  // namespace zr::macro

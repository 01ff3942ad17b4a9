/*
 * Tests FireKeyStore, which keeps one shot-sequence file per gun in a user folder, fills it from a
 * defaults folder, edits single shots inside the JSON "Events" list and builds the byte image of
 * all four sequences. The fixture writes four default files whose trailing spaces differ by gun,
 * so a copied file can be matched to its own default by its text. Each shot takes six events and
 * each gun thirty shots. readShot, writeShot, shotFromDocument and fireKeyImage must agree on that
 * layout whether they work from files or from documents that were already parsed.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/macro/fire_key_store.h"
#include "profiles/temp_folder.h"

namespace zr::macro {
namespace {

using testing::readText;
using testing::TempFolder;
using testing::writeText;

// Parses a file with the profiles layer's JSON reader.
Json::Value readJson(const fs::path& path) {
  return profiles::CJsonFile().Read(path);
}

// The user folder is not created here, so tests that write into it create it first.
class FireKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(defaults);
    for (int gun = 0; gun < kGunCount; ++gun) {
      writeText(defaults / fireKeyFileName(gun),
                R"({"Events": [{"Action": "down", "Button": 1, "Delay": 10, "Type": 1}]}   )" +
                    std::string(static_cast<std::size_t>(gun), ' ') + "\n");
    }
  }
  TempFolder temp;
  fs::path defaults = temp / "DefaultData";
  fs::path user = temp / "mouse";
  // The store is built from user and defaults, which are declared before it and so are already set
  // when it is constructed.
  FireKeyStore store{user, defaults};
};

// Gun numbers above the last are clamped, so gun 9 names ShootData_3.
TEST_F(FireKeyTest, FileNames) {
  EXPECT_EQ(fireKeyFileName(0), "ShootData_0.Shoot");
  EXPECT_EQ(fireKeyFileName(3), "ShootData_3.Shoot");
  EXPECT_EQ(store.filePath(9), user / "ShootData_3.Shoot");
}

// Missing, unreadable and empty user files are replaced with their default's text, while a
// readable file with the user's own fields stays; the unreadable content is set aside at the path
// reported in keptCorrupt.
TEST_F(FireKeyTest, MissingAndUnreadableFilesGetTheDefault) {
  fs::create_directories(user);
  writeText(user / "ShootData_1.Shoot", R"({"Events": [], "Mine": 1})");
  writeText(user / "ShootData_2.Shoot", "{\"Events\": [");  // unreadable
  writeText(user / "ShootData_3.Shoot", "");                // empty
  const Outcome outcome = store.ensureFiles();
  ASSERT_TRUE(outcome) << outcome.error;
  EXPECT_EQ(readText(user / "ShootData_0.Shoot"), readText(defaults / "ShootData_0.Shoot"));
  EXPECT_EQ(readJson(user / "ShootData_1.Shoot")["Mine"].asInt(), 1);  // the user's own stays
  EXPECT_EQ(readText(user / "ShootData_2.Shoot"), readText(defaults / "ShootData_2.Shoot"));
  EXPECT_EQ(readText(user / "ShootData_3.Shoot"), readText(defaults / "ShootData_3.Shoot"));
  ASSERT_TRUE(outcome.keptCorrupt);
  EXPECT_EQ(readText(*outcome.keptCorrupt), "{\"Events\": [");

  // Reset copies the default back byte for byte.
  ASSERT_TRUE(store.writeShot(1, 0, Shot{true, 3, false, 4, 90}));
  ASSERT_TRUE(store.reset(1));
  EXPECT_EQ(readText(user / "ShootData_1.Shoot"), readText(defaults / "ShootData_1.Shoot"));
}

// With gun 2's default removed, ensureFiles reports failure at index 2 yet still writes gun 3. Gun
// 2's file stays absent and reads as an empty Shot, and a store without a defaults folder cannot
// reset.
TEST_F(FireKeyTest, MissingDefaultLeavesTheFileMissing) {
  fs::remove(defaults / "ShootData_2.Shoot");
  const Outcome outcome = store.ensureFiles();
  EXPECT_FALSE(outcome);
  EXPECT_EQ(outcome.index, 2U);
  EXPECT_FALSE(fs::exists(user / "ShootData_2.Shoot"));
  EXPECT_TRUE(fs::exists(user / "ShootData_3.Shoot"));
  EXPECT_EQ(store.readShot(2, 0), Shot{});
  EXPECT_FALSE(FireKeyStore(user, std::nullopt).reset(0));
}

// Thirty events with string delays and an extra field make a file in which shot 3 spans events 18
// to 23, at six per shot; only those six are replaced, and the document's other keys stay.
TEST_F(FireKeyTest, WritingAShotChangesOnlyItsSixEvents) {
  fs::create_directories(user);
  std::string events;
  for (int i = 0; i < 30; ++i) {
    events += (i ? "," : "") + std::string(R"({"Action": "up", "Button": )") + std::to_string(i) +
              R"(, "Delay": "7", "Type": 10, "Note": )" + std::to_string(i) + "}";
  }
  writeText(store.filePath(2), R"({"Other": "kept", "Events": [)" + events + "]}");
  const Json::Value before = readJson(store.filePath(2));

  ASSERT_TRUE(store.writeShot(2, 3, Shot{true, 12, false, 34, 250}));
  const Json::Value after = readJson(store.filePath(2));
  EXPECT_EQ(after["Other"].asString(), "kept");
  ASSERT_EQ(after["Events"].size(), 30U);
  for (Json::ArrayIndex i = 0; i < 30; ++i) {
    if (i < 18 || i > 23) {
      EXPECT_EQ(after["Events"][i], before["Events"][i]) << i;
    }
  }
  const char* expected[] = {
      R"({"Action": "down", "Button": 1, "Delay": 10, "Type": 1})",
      R"({"Action": "up", "Button": 1, "Delay": 0, "Type": 1})",
      R"({"Action": "down", "Button": 12, "Delay": 5, "Type": 4})",
      R"({"Action": "up", "Button": 34, "Delay": 250, "Type": 5})",
      R"({"Action": "down", "Button": 0, "Delay": 0, "Type": 4})",
      R"({"Action": "up", "Button": 0, "Delay": 0, "Type": 5})",
  };
  // Written delays are JSON integers even though the surrounding events store their delays as
  // strings.
  for (Json::ArrayIndex i = 0; i < 6; ++i) {
    EXPECT_EQ(after["Events"][18 + i], profiles::CJsonFile::ParseText(expected[i]).value) << i;
    EXPECT_TRUE(after["Events"][18 + i]["Delay"].isInt());  // integers, as the editor writes
  }
  EXPECT_EQ(store.readShot(2, 3), (Shot{true, 12, false, 34, 250}));
  // Shot 0 reads events 0 to 5, which were left alone: event 2's "up" and button 2, event 3's "up"
  // and button 3, and its string delay "7" read as 7.
  EXPECT_EQ(store.readShot(2, 0), (Shot{false, 2, false, 3, 7}));
}

// A one-event file reads as zeros for shot 2; writing that shot keeps event 0, fills events 1 to
// 11 with nulls and puts the shot at 12 to 17.
TEST_F(FireKeyTest, ShortFilesShowZerosAndGrow) {
  fs::create_directories(user);
  writeText(store.filePath(0),
            R"({"Events": [{"Action": "down", "Button": 1, "Delay": 10, "Type": 1}]})");
  EXPECT_EQ(store.readShot(0, 2), Shot{});
  ASSERT_TRUE(store.writeShot(0, 2, Shot{false, 1, true, 2, 3}));
  const Json::Value doc = readJson(store.filePath(0));
  ASSERT_EQ(doc["Events"].size(), 18U);
  EXPECT_EQ(doc["Events"][0]["Action"].asString(), "down");
  for (Json::ArrayIndex i = 1; i < 12; ++i) {
    EXPECT_TRUE(doc["Events"][i].isNull()) << i;
  }
  EXPECT_EQ(store.readShot(0, 2), (Shot{false, 1, true, 2, 3}));
  // Shots beyond the last are clamped to shot 29.
  ASSERT_TRUE(store.writeShot(0, 99, Shot{false, 9, false, 9, 9}));
  EXPECT_EQ(readJson(store.filePath(0))["Events"].size(), 180U);
  EXPECT_EQ(store.readShot(0, 29).x, 9);
}

// Import copies a readable file byte for byte. A file whose "Events" is not an array, or a file
// that does not exist, is refused and leaves the gun's file as it was. Export copies the gun's
// file back out unchanged.
TEST_F(FireKeyTest, ImportAndExport) {
  ASSERT_TRUE(store.ensureFiles());
  writeText(temp / "mine.shoot",
            R"({"Events": [{"Action": "up", "Button": 4, "Delay": "9", "Type": 5}]})");
  writeText(temp / "bad.shoot", R"({"Events": "none"})");
  ASSERT_TRUE(store.importFile(1, temp / "mine.shoot"));
  EXPECT_EQ(readText(store.filePath(1)), readText(temp / "mine.shoot"));
  const std::string before = readText(store.filePath(2));
  EXPECT_FALSE(store.importFile(2, temp / "bad.shoot"));
  EXPECT_FALSE(store.importFile(2, temp / "absent.shoot"));
  EXPECT_EQ(readText(store.filePath(2)), before);
  ASSERT_TRUE(store.exportFile(1, temp / "out.shoot"));
  EXPECT_EQ(readText(temp / "out.shoot"), readText(temp / "mine.shoot"));
}

// Gun 0 holds two events, one of them with a string delay. Gun 2 is unreadable and counts as an
// empty sequence without being rewritten, and guns 1 and 3 have no file at all.
TEST_F(FireKeyTest, ImageOfTheFourSequences) {
  fs::create_directories(user);
  writeText(store.filePath(0), R"({"Events": [
      {"Action": "down", "Button": 1, "Delay": 10, "Type": 1},
      {"Action": "up", "Button": 7, "Delay": "300", "Type": 5}]})");
  writeText(store.filePath(2), "{\"Events\": [");  // unreadable: an empty sequence, file kept
  const MacroImage image = store.image();
  ASSERT_TRUE(image.ok());
  // By the size rule used further down, 16 + 8 + 4 × (4 + 4 × events) per gun, two events for gun
  // 0 and three empty guns give 16 + 8 + 12 + 3 × 4 = 48 bytes.
  const std::vector<std::uint8_t> expected = {
      0xAA, 0x55, 0x30, 0x00, 0x04, 0x00, 0,    0,    0,    0,    0,    0,    0, 0, 0, 0,  //
      0x18, 0x00, 0x24, 0x00, 0x28, 0x00, 0x2C, 0x00,                                      //
      0x02, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x81, 0x01, 0x2C, 0x01, 0x05, 0x07,              // gun 0
      0x00, 0x00, 0x00, 0x00,                                                              // gun 1
      0x00, 0x00, 0x00, 0x00,                                                              // gun 2
      0x00, 0x00, 0x00, 0x00,                                                              // gun 3
  };
  EXPECT_EQ(image.bytes, expected);
  EXPECT_EQ(readText(store.filePath(2)), "{\"Events\": [");
}

// Sixteen thousand three hundred eighty empty events put gun 3 alone at 4 + 4 × 16380 = 65524
// bytes. With the 24-byte head and three empty guns the image would be 65560, more than 16 bits
// hold, so the status is TooLong and no bytes come back.
TEST_F(FireKeyTest, ImageAbove16BitsIsRefused) {
  fs::create_directories(user);
  std::string events;
  for (int i = 0; i < 16380; ++i) {
    events += (i ? "," : "") + std::string("{}");
  }
  writeText(store.filePath(3), "{\"Events\": [" + events + "]}");
  const MacroImage image = store.image();
  EXPECT_EQ(image.status, MacroImageStatus::TooLong);
  EXPECT_TRUE(image.bytes.empty());
}

// After two writes, the parsed documents must give the same shots as the files and clamp shot 99
// to 29 the same way. A null document must read as an empty Shot, and the documents must build the
// identical image.
TEST_F(FireKeyTest, ParsedDocumentsGiveTheShotsAndImageTheFilesGive) {
  ASSERT_TRUE(store.ensureFiles());
  ASSERT_TRUE(store.writeShot(0, 4, Shot{true, 9, true, 200, 1234}));
  ASSERT_TRUE(store.writeShot(2, 29, Shot{false, 1, false, 2, 3}));
  std::array<Json::Value, kGunCount> documents;
  for (int gun = 0; gun < kGunCount; ++gun) {
    documents[static_cast<std::size_t>(gun)] = readJson(store.filePath(gun));
  }
  EXPECT_EQ(shotFromDocument(documents[0], 4), (Shot{true, 9, true, 200, 1234}));
  EXPECT_EQ(shotFromDocument(documents[2], 29), (Shot{false, 1, false, 2, 3}));
  EXPECT_EQ(shotFromDocument(documents[2], 99), shotFromDocument(documents[2], 29));  // clamped
  EXPECT_EQ(shotFromDocument(Json::Value(), 0), Shot{});
  const MacroImage fromFiles = store.image();
  const MacroImage fromDocuments = fireKeyImage(documents);
  ASSERT_TRUE(fromFiles.ok());
  EXPECT_EQ(fromDocuments.bytes, fromFiles.bytes);
}

// Uses the defaults shipped with the build; each gun's file must hold 180 events, and every shot
// must move the cursor down with a positive delay, starting with a type-1 click and its release.
TEST(FireKeyDefaults, ShippedFilesHoldThirtyShots) {
  const fs::path data = fs::path(ZR_BUILD_DATA_DIR) / "DefaultData";
  TempFolder temp;
  FireKeyStore store(temp / "mouse", data);
  ASSERT_TRUE(store.ensureFiles());
  for (int gun = 0; gun < kGunCount; ++gun) {
    const Json::Value doc = profiles::CJsonFile().Read(store.filePath(gun));
    ASSERT_EQ(doc["Events"].size(), 180U) << gun;
    for (int shot = 0; shot < kShotCount; ++shot) {
      const Shot s = store.readShot(gun, shot);
      EXPECT_FALSE(s.up) << gun;  // recoil pulls the cursor down
      EXPECT_GT(s.y, 0) << gun;
      EXPECT_GT(s.delay, 0) << gun;
      // The click and the release lead every shot.
      EXPECT_EQ(doc["Events"][shot * 6]["Action"].asString(), "down");
      EXPECT_EQ(doc["Events"][shot * 6]["Type"].asInt(), 1);
      EXPECT_EQ(doc["Events"][shot * 6 + 1]["Action"].asString(), "up");
    }
  }
  const MacroImage image = store.image();
  ASSERT_TRUE(image.ok());
  // Four gun blocks, each a 4-byte head and 180 four-byte events, after the 24-byte head give 24 +
  // 4 × 724 = 2920 bytes.
  EXPECT_EQ(image.length, 16U + 8 + 4 * (4 + 4 * 180));
}

}  // namespace
}  // namespace zr::macro

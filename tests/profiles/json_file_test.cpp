/*
 * Checks the JSON layer under the profile code. The typed lookups in json_access read wrong types
 * as absent and never throw. CJsonFile sorts files into read statuses and writes through Open,
 * Write, Sync and Rename steps, so a failure at any step leaves the old text whole. Unparseable
 * text is kept under a timestamped name before it is replaced. The file also covers safe file ids,
 * unique id generation and the user data root taken from XDG_DATA_HOME. Each file test works in
 * its own TempFolder, and the write fault hook is cleared right after each faulty write.
 */
#include "core/profiles/json_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <regex>

#include <gtest/gtest.h>

#include "core/profiles/data_folders.h"
#include "core/profiles/json_access.h"
#include "profiles/temp_folder.h"

namespace zr::profiles {
namespace {

using zr::testing::readText;
using zr::testing::TempFolder;
using zr::testing::writeText;

// If the text does not parse, this records a test failure with the parser's message but still
// returns whatever value the parse left, so a broken fixture shows up where it was parsed.
Json::Value parse(const std::string& text) {
  auto result = CJsonFile::ParseText(text);
  EXPECT_TRUE(result.ok()) << result.error;
  return result.value;
}

TEST(JsonAccess, ConversionsTreatWrongTypesAsAbsent) {
  const Json::Value doc = parse(R"({
    "i": 7, "neg": -3, "t": true, "f": false, "r": 2.9, "s": "12", "a": [1], "o": {},
    "n": null, "big": 18446744073709551615, "huge": 1e300
  })");
  struct Case {
    const char* key;
    std::optional<std::int64_t> asInteger;
    std::optional<bool> asBoolean;
  };
  // Integers and booleans cross over: true reads as 1, 0 as false, and every nonzero number here
  // as true. 2.9 truncates to 2. Strings, arrays, objects, null and missing keys give nullopt for
  // both readings. 18446744073709551615 and 1e300 do not fit std::int64_t, so only their boolean
  // reading exists.
  const Case cases[] = {
      {"i", 7, true},
      {"neg", -3, true},
      {"t", 1, true},
      {"f", 0, false},
      {"r", 2, true},
      {"s", std::nullopt, std::nullopt},
      {"a", std::nullopt, std::nullopt},
      {"o", std::nullopt, std::nullopt},
      {"n", std::nullopt, std::nullopt},
      {"missing", std::nullopt, std::nullopt},
      {"big", std::nullopt, true},
      {"huge", std::nullopt, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::asInt(json::find(doc, c.key)), c.asInteger) << c.key;
    EXPECT_EQ(json::asBool(json::find(doc, c.key)), c.asBoolean) << c.key;
  }
  // stringOr and intOr fall back when the member has the wrong type instead of converting: "12" is
  // not read as 12, and 7 is not read as text.
  EXPECT_EQ(json::stringOr(doc, "s"), "12");
  EXPECT_EQ(json::stringOr(doc, "i", "fallback"), "fallback");
  EXPECT_EQ(json::intOr(doc, "s", 5), 5);
}

TEST(JsonAccess, LookupsOnWrongShapesDoNotThrow) {
  const Json::Value scalar = parse("[1, \"x\", null]");
  EXPECT_EQ(json::find(scalar, "key"), nullptr);  // array, not object
  // at also gives nullptr for an element that is present but null, the same as for an index past
  // the end.
  EXPECT_EQ(json::at(scalar, 2), nullptr);        // null element
  EXPECT_EQ(json::at(scalar, 99), nullptr);
  // A string is neither array nor object, so indexing it gives nullptr and its array size is 0.
  const Json::Value text("abc");
  EXPECT_EQ(json::at(text, 0), nullptr);
  EXPECT_EQ(json::arraySize(&text), 0u);

  // objectAt and arrayAt are the writing lookups: they force the value into the shape asked for
  // and discard what was there, so callers can chain them on any document.
  Json::Value doc("not an object");
  json::objectAt(doc, "Device")["x"] = 1;  // the scalar is replaced by an object
  ASSERT_TRUE(doc.isObject());
  json::arrayAt(doc, "Device");  // the object member of the wrong type is replaced
  ASSERT_TRUE(doc["Device"].isArray());
  // elementAt grows the array to index + 1, so index 3 leaves 4 elements. Past kMaxWriteIndex it
  // returns nullptr instead of growing.
  EXPECT_NE(json::elementAt(doc["Device"], 3), nullptr);
  EXPECT_EQ(doc["Device"].size(), 4u);
  EXPECT_EQ(json::elementAt(doc["Device"], json::kMaxWriteIndex + 1), nullptr);
}

TEST(JsonFile, ReadClassifiesFiles) {
  TempFolder dir;
  CJsonFile file;
  writeText(dir / "ok.json", "// comment\n{ \"a\": 1 /* inline */ }\n");
  writeText(dir / "empty.json", "");
  writeText(dir / "bad.json", "{ \"a\": ");
  // 100000 unclosed brackets nest far deeper than any profile, and the reader must report
  // ParseError for them.
  writeText(dir / "deep.json", std::string(100000, '['));
  std::filesystem::create_directory(dir / "folder.json");
  // Opening a FIFO for reading blocks until a writer appears, so ReadChecked has to see that the
  // file is not regular and return at once.
  ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
  {
    std::ofstream big(dir / "big.json");
    // The two brackets make the file kMaxFileBytes + 2 bytes long, just over the limit.
    big << "[" << std::string(CJsonFile::kMaxFileBytes, ' ') << "]";
  }
  EXPECT_EQ(file.ReadChecked(dir / "ok.json").status, ReadStatus::Ok);
  EXPECT_EQ(file.Read(dir / "ok.json")["a"].asInt(), 1);
  EXPECT_EQ(file.ReadChecked(dir / "none.json").status, ReadStatus::Missing);
  EXPECT_EQ(file.ReadChecked(dir / "empty.json").status, ReadStatus::Empty);
  EXPECT_EQ(file.ReadChecked(dir / "bad.json").status, ReadStatus::ParseError);
  EXPECT_EQ(file.ReadChecked(dir / "deep.json").status, ReadStatus::ParseError);
  EXPECT_EQ(file.ReadChecked(dir / "folder.json").status, ReadStatus::NotRegular);
  EXPECT_EQ(file.ReadChecked(dir / "fifo.json").status, ReadStatus::NotRegular);  // no hang
  EXPECT_EQ(file.ReadChecked(dir / "big.json").status, ReadStatus::TooLarge);
  // Read hides the status: every failure comes back as a null value.
  EXPECT_TRUE(file.Read(dir / "bad.json").isNull());
}

TEST(JsonFile, WriteRoundTripsStyledText) {
  TempFolder dir;
  CJsonFile file;
  Json::Value doc;
  // The non-ASCII name checks that UTF-8 text survives the write and read back byte for byte.
  doc["profilename"] = "Ünïcode 名前";
  doc["Device"][0]["LightInfo"]["Light"] = 4;
  const auto result = file.Write(dir / "p.Json", doc);
  ASSERT_TRUE(result) << result.error;
  EXPECT_FALSE(result.keptCorrupt);
  EXPECT_EQ(file.Read(dir / "p.Json"), doc);
  const std::string text = readText(dir / "p.Json");
  // Write produces exactly the ToStyledText form, which indents members by three spaces.
  EXPECT_EQ(text, CJsonFile::ToStyledText(doc));
  EXPECT_NE(text.find("\n   \"profilename\""), std::string::npos);  // indented form
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"p.Json"});     // no temp file left
}

TEST(JsonFile, UnparseableFileIsKeptAsideNeverOverwritten) {
  TempFolder dir;
  CJsonFile file;
  writeText(dir / "p.Json", "{ broken");
  const auto result = file.Write(dir / "p.Json", Json::Value(1));
  ASSERT_TRUE(result) << result.error;
  ASSERT_TRUE(result.keptCorrupt);
  // The kept copy is named after the target, then ".corrupt-", then a stamp shaped like
  // MakeTimestampId's output.
  EXPECT_TRUE(std::regex_match(result.keptCorrupt->filename().string(),
                               std::regex(R"(p\.Json\.corrupt-\d{4}(_\d\d){5}_\d{3})")));
  EXPECT_EQ(readText(*result.keptCorrupt), "{ broken");
  // Json::Value(1) is written as "1" followed by a newline.
  EXPECT_EQ(readText(dir / "p.Json"), "1\n");

  // An empty file holds nothing to lose and is simply replaced.
  writeText(dir / "e.Json", "");
  EXPECT_FALSE(file.Write(dir / "e.Json", Json::Value(2)).keptCorrupt);

  // A folder in the way is refused, not replaced.
  std::filesystem::create_directory(dir / "d.Json");
  // Write reports failure here, and the directory must still be there afterwards.
  EXPECT_FALSE(file.Write(dir / "d.Json", Json::Value(3)));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "d.Json"));
}

TEST(JsonFile, InterruptedWriteLeavesOldFileWhole) {
  TempFolder dir;
  CJsonFile file;
  Json::Value old;
  old["keep"] = "me";
  ASSERT_TRUE(file.Write(dir / "p.Json", old));
  Json::Value replacement;
  replacement["new"] = std::string(10000, 'x');
  // Each step fails once in turn. After every failure the old document must read back unchanged
  // and no helper file may remain beside it.
  for (WriteStep failing :
       {WriteStep::Open, WriteStep::Write, WriteStep::Sync, WriteStep::Rename}) {
    setWriteFaultHookForTesting(
        [failing](WriteStep step, const fs::path&) { return step == failing; });
    const auto result = file.Write(dir / "p.Json", replacement);
    // The hook is process-wide, so it is cleared before the checks; a failed EXPECT then cannot
    // leave later writes faulty.
    setWriteFaultHookForTesting({});
    EXPECT_FALSE(result) << static_cast<int>(failing);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(file.Read(dir / "p.Json"), old);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"p.Json"});
  }
}

TEST(JsonFile, WriteIntoReadOnlyFolderFailsAndSaysSo) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root ignores folder permissions";
  }
  TempFolder dir;
  CJsonFile file;
  ASSERT_TRUE(file.Write(dir / "p.Json", Json::Value(1)));
  // With read and search permission kept but write permission removed, the folder can still be
  // listed but no new entry can be made in it. The error text must name the file, and the old
  // "1\n" must remain.
  std::filesystem::permissions(
      dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const auto result = file.Write(dir / "p.Json", Json::Value(2));
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find("p.Json"), std::string::npos);
  EXPECT_EQ(readText(dir / "p.Json"), "1\n");
}

TEST(JsonFile, TimestampIdsAndTitles) {
  const std::string id = CJsonFile::MakeTimestampId();
  // The stamp is four digits, then five two-digit groups, then three digits, all joined by
  // underscores.
  EXPECT_TRUE(std::regex_match(id, std::regex(R"(\d{4}_\d\d_\d\d_\d\d_\d\d_\d\d_\d\d\d)"))) << id;
  // FileTitle drops the folder and only the last extension: "archive.tar.json" gives
  // "archive.tar", and a dot in a folder name does not count.
  EXPECT_EQ(CJsonFile::FileTitle("/a/b/game.json"), "game");
  EXPECT_EQ(CJsonFile::FileTitle("game"), "game");
  EXPECT_EQ(CJsonFile::FileTitle("/a/b.c/archive.tar.json"), "archive.tar");
}

TEST(FileIds, SafeNamesAndUniqueness) {
  struct Case {
    std::string id;
    bool safe;
  };
  // 199 characters pass and 200 fail. Whitespace alone is refused, though text padded with spaces
  // passes. Either slash, ".." anywhere, or an embedded NUL is refused.
  const Case cases[] = {
      {"2024_03_05_14_07_09_042", true},
      {"", false},
      {" ", false},
      {"\t \n", false},
      {" a ", true},
      {"a/b", false},
      {"a\\b", false},
      {"..", false},
      {"x..y", false},
      {std::string("a\0b", 3), false},
      {std::string(199, 'a'), true},
      {std::string(200, 'a'), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isSafeFileId(c.id), c.safe) << c.id;
  }

  TempFolder dir;
  // The first id is written to disk, so later calls must avoid an existing file. The twenty ids
  // that follow must differ from it and from each other.
  const std::string first = makeUniqueId(dir.path(), ".Json");
  writeText(dir / (first + ".Json"), "{}");
  std::set<std::string> ids{first};
  for (int i = 0; i < 20; ++i) {
    EXPECT_TRUE(ids.insert(makeUniqueId(dir.path(), ".Json")).second);
  }
  // The third argument tells whether a candidate is taken. Its static counter answers yes for the
  // first two calls, so the id returned is the third candidate, and it must still be safe.
  const std::string avoided = makeUniqueId(dir.path(), ".Json", [](const std::string&) {
    static int calls = 0;
    return ++calls < 3;  // the first two candidates are taken
  });
  EXPECT_TRUE(isSafeFileId(avoided));
}

TEST(DataFolders, UserRootFollowsXdgDataHome) {
  // The value is copied before setenv, because the pointer getenv returns may not stay valid once
  // the environment changes. It is restored at the end.
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string savedValue = saved ? saved : "";
  TempFolder dir;
  ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  EXPECT_EQ(userDataRoot(), dir.path() / "ZR Keyboard");
  // userDeviceFolder returns an optional path and creates the folder under the root.
  const auto folder = userDeviceFolder(DeviceKind::MousePad);
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, dir.path() / "ZR Keyboard" / "MousePad");
  EXPECT_TRUE(std::filesystem::is_directory(*folder));
  if (saved) {
    ::setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
}  // namespace zr::profiles

/*
 * Exercises MacroStore, which keeps one list file (macro.config, whose MacroInfo array holds a
 * name and a Guid per macro) and one <guid>.mac file per saved macro in a single folder. Every
 * test gets a fresh folder through the fixture and drives the store only through its public
 * operations: add, rename, remove, saveEvents, loadEvents, exportMacro, importMacro and
 * buildStoredMacroImage. The tests then inspect the files directly. Most refusals are checked
 * twice: the call must report an error, and the list file must stay byte for byte as it was.
 * Corrupt list or macro files are expected to be set aside and reported through keptCorrupt, never
 * overwritten.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/macro/macro_store.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/json_access.h"
#include "profiles/temp_folder.h"

namespace zr::macro {
namespace {

using testing::readText;
using testing::TempFolder;
using testing::writeText;

// Reads back what the store wrote so that fields can be checked without going through the store's
// own reader.
Json::Value readJson(const fs::path& path) {
  return profiles::CJsonFile().Read(path);
}

// Builds list-file text with an unused "Extra" key and the entries in the given order. Names and
// guids are pasted in without escaping, so they must not contain quotes or backslashes.
std::string listFile(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string text = R"({"Extra": 7, "MacroInfo": [)";
  // A comma goes before every entry except the first.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    text += (i ? "," : "") + std::string(R"({"MacroName": ")") + entries[i].first +
            R"(", "Guid": ")" + entries[i].second + R"("})";
  }
  return text + "]}";
}

// Members are initialized in declaration order, so temp exists before store is rooted at its path.
class MacroStoreTest : public ::testing::Test {
 protected:
  TempFolder temp;
  MacroStore store{temp.path()};
};

// For each text, readList and parseList must agree on status, error and entries. The texts include
// a guid climbing out of the folder, non-object items, a wrong top-level shape, truncated JSON and
// an empty file.
TEST_F(MacroStoreTest, ListFromTextReadsAsTheListFileReads) {
  const std::string texts[] = {
      listFile({{"a", "g1"}, {"b", "../g2"}}),
      R"({"MacroInfo": [7, {"MacroName": "x"}]})",
      R"(["not", "a", "list"])",
      R"({"MacroInfo": [)",
      "",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    writeText(store.listPath(), text);
    const MacroListRead fromFile = store.readList();
    const MacroListRead fromText = MacroStore::parseList(text, store.listPath());
    EXPECT_EQ(fromText.status, fromFile.status);
    EXPECT_EQ(fromText.error, fromFile.error);
    ASSERT_EQ(fromText.entries.size(), fromFile.entries.size());
    for (std::size_t i = 0; i < fromText.entries.size(); ++i) {
      EXPECT_EQ(fromText.entries[i].name, fromFile.entries[i].name);
      EXPECT_EQ(fromText.entries[i].guid, fromFile.entries[i].guid);
    }
  }
}

TEST_F(MacroStoreTest, AddTakesTheSmallestFreeNumber) {
  // "Macro_1" still takes number 1, so names are matched without regard to case, and the gap at 2
  // is filled before 4.
  writeText(temp / "macro.config", listFile({{"Macro_1", "g1"}, {"macro_3", "g3"}}));
  const Outcome added = store.add();
  ASSERT_TRUE(added) << added.error;
  EXPECT_EQ(added.name, "macro_2");
  EXPECT_EQ(added.index, 2U);
  const auto entries = store.list();
  ASSERT_EQ(entries.size(), 3U);
  // The new entry is appended at the end of the list, not inserted at its number's position.
  EXPECT_EQ(entries[2].name, "macro_2");
  EXPECT_TRUE(profiles::isSafeFileId(entries[2].guid));
  EXPECT_NE(entries[2].guid, "g1");
  // Keys the program does not use survive.
  EXPECT_EQ(readJson(temp / "macro.config")["Extra"].asInt(), 7);
  // A new macro has no file until it is saved.
  EXPECT_FALSE(fs::exists(temp / (entries[2].guid + ".mac")));
  // A fresh folder starts at macro_1.
  TempFolder other;
  // The store works under a subfolder that does not exist yet.
  MacroStore fresh(other.path() / "mouse");
  EXPECT_EQ(fresh.add().name, "macro_1");
  EXPECT_EQ(fresh.add().name, "macro_2");
  EXPECT_EQ(fresh.list().size(), 2U);
}

// Fifty entries is the limit. Both add and import must refuse without touching the list or leaving
// any file besides the lock file.
TEST_F(MacroStoreTest, FiftyMacrosAtMost) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 1; i <= 50; ++i) {
    entries.emplace_back("m" + std::to_string(i), "g" + std::to_string(i));
  }
  writeText(temp / "macro.config", listFile(entries));
  writeText(temp / "source.mac", R"({"Events": []})");
  const std::string before = readText(temp / "macro.config");
  EXPECT_FALSE(store.add());
  const Outcome imported = store.importMacro(temp / "source.mac");
  EXPECT_FALSE(imported);
  EXPECT_FALSE(imported.error.empty());
  EXPECT_EQ(readText(temp / "macro.config"), before);
  EXPECT_EQ(temp.entries(), (std::vector<std::string>{".lock", "macro.config", "source.mac"}));
}

TEST_F(MacroStoreTest, RenameRules) {
  writeText(temp / "macro.config", listFile({{"macro_1", "g1"}, {"Jump", "g2"}}));
  struct Case {
    std::size_t index;
    std::string name;
    bool ok;
  };
  // The duplicate check covers every name, including the one being renamed, and ignores case.
  // Whitespace-only names and out-of-range indexes are refused.
  const Case cases[] = {
      {0, "macro_1", false},                          // its own name is a duplicate too
      {0, "JUMP", false},                             // case does not matter
      {0, "  \t", false},                             // blank
      {0, "", false},           {2, "Other", false},  // no such macro
      {1, "Double jump", true},
  };
  for (const Case& c : cases) {
    const std::string before = readText(temp / "macro.config");
    const Outcome outcome = store.rename(c.index, c.name);
    EXPECT_EQ(outcome.ok, c.ok) << c.name;
    // A refused rename must leave the list file byte for byte as it was.
    if (!c.ok) {
      EXPECT_FALSE(outcome.error.empty()) << c.name;
      EXPECT_EQ(readText(temp / "macro.config"), before) << c.name;
    }
  }
  const auto entries = store.list();
  EXPECT_EQ(entries[1].name, "Double jump");
  // A rename changes only the name; the guid, and so the file it points to, stays the same.
  EXPECT_EQ(entries[1].guid, "g2");
}

TEST_F(MacroStoreTest, ARenamedMacroCarriesItsNewNameThroughExportAndImport) {
  ASSERT_TRUE(store.add());
  ASSERT_TRUE(store.add());
  ASSERT_TRUE(store.saveEvents(0, {{"down", 10, 4, "5"}}));
  ASSERT_TRUE(store.rename(0, "Jump shot"));
  // The file says the new name and keeps its events; a macro never saved gets no file.
  const Json::Value doc = readJson(*store.macroFilePath(store.list()[0].guid));
  EXPECT_EQ(doc["MacroName"].asString(), "Jump shot");
  EXPECT_EQ(doc["Events"].size(), 1U);
  ASSERT_TRUE(store.rename(1, "Reload"));
  EXPECT_FALSE(fs::exists(*store.macroFilePath(store.list()[1].guid)));

  // Exported and imported into another folder, the macro comes back under its new name; a
  // second import finds the name taken and gets the next free one.
  ASSERT_TRUE(store.exportMacro(0, temp / "out.mac"));
  TempFolder other;
  MacroStore elsewhere{other.path()};
  // An import takes the name stored in the file. When that name is taken, it falls back to the
  // smallest free macro_N, which in this new folder is macro_1.
  const Outcome imported = elsewhere.importMacro(temp / "out.mac");
  ASSERT_TRUE(imported) << imported.error;
  EXPECT_EQ(imported.name, "Jump shot");
  EXPECT_EQ(elsewhere.importMacro(temp / "out.mac").name, "macro_1");
  EXPECT_EQ(elsewhere.list()[0].name, "Jump shot");
  EXPECT_EQ(elsewhere.loadEvents(0).size(), 1U);
}

// A macro file that fails to parse does not block the rename, and it is not rewritten.
TEST_F(MacroStoreTest, AnUnreadableMacroFileIsLeftAsItIsByARename) {
  writeText(temp / "macro.config", listFile({{"macro_1", "g1"}}));
  writeText(temp / "g1.mac", "{ not json");
  ASSERT_TRUE(store.rename(0, "Other"));
  EXPECT_EQ(readText(temp / "g1.mac"), "{ not json");
  EXPECT_EQ(store.list()[0].name, "Other");
}

// Delays are saved as strings normalized to the number they read as: empty or non-numeric text
// becomes "0", and leading zeros are dropped. The file keeps values beyond 16 bits; only the
// device record wraps them.
TEST_F(MacroStoreTest, SavedMacroRoundTrip) {
  ASSERT_TRUE(store.add());
  const std::vector<MacroEvent> events = {
      {"down", 10, 4, "120"},
      {"up", 10, 4, ""},         // an empty delay saves as "0"
      {"down", 1, 1, "abc"},     // non-numeric saves as "0"
      {"Down", 9, 2, "070000"},  // kept as the number it reads as
  };
  const Outcome saved = store.saveEvents(0, events);
  ASSERT_TRUE(saved) << saved.error;
  const std::string guid = store.list()[0].guid;
  const Json::Value doc = readJson(temp / (guid + ".mac"));
  EXPECT_EQ(doc["Version"].asInt(), 64);
  EXPECT_EQ(doc["MacroName"].asString(), "macro_1");
  EXPECT_EQ(doc["Guid"].asString(), guid);
  ASSERT_EQ(doc["Events"].size(), 4U);
  const char* delays[] = {"120", "0", "0", "70000"};
  for (Json::ArrayIndex i = 0; i < 4; ++i) {
    EXPECT_TRUE(doc["Events"][i]["Delay"].isString()) << i;
    EXPECT_EQ(doc["Events"][i]["Delay"].asString(), delays[i]) << i;
  }
  const std::vector<MacroEvent> loaded = store.loadEvents(0);
  ASSERT_EQ(loaded.size(), 4U);
  EXPECT_EQ(loaded[3].action, "Down");
  EXPECT_EQ(loaded[3].type, 9);
  EXPECT_EQ(loaded[3].delay, "70000");
  // The action is kept exactly as given, so "Down" loads back unchanged but does not count as a
  // press.
  EXPECT_FALSE(loaded[3].isDown());

  // Export copies the file unchanged; import makes a new macro with the same bytes.
  ASSERT_TRUE(store.exportMacro(0, temp / "out.mac"));
  EXPECT_EQ(readText(temp / "out.mac"), readText(temp / (guid + ".mac")));
  // The import writes a new guid but copies the file's bytes unchanged, including the old guid and
  // name inside them.
  const Outcome imported = store.importMacro(temp / "out.mac");
  ASSERT_TRUE(imported) << imported.error;
  EXPECT_EQ(imported.name, "macro_2");
  const std::string newGuid = store.list()[1].guid;
  EXPECT_NE(newGuid, guid);
  EXPECT_EQ(readText(temp / (newGuid + ".mac")), readText(temp / "out.mac"));
  EXPECT_EQ(store.loadEvents(1).size(), 4U);
}

// An export of a macro that was never saved writes a document with its name and an empty Events
// array.
TEST_F(MacroStoreTest, ExportOfAnUnsavedMacroIsAnEmptyMacro) {
  ASSERT_TRUE(store.add());
  ASSERT_TRUE(store.exportMacro(0, temp / "empty.mac"));
  const Json::Value doc = readJson(temp / "empty.mac");
  EXPECT_EQ(doc["MacroName"].asString(), "macro_1");
  EXPECT_TRUE(doc["Events"].isArray());
  EXPECT_EQ(doc["Events"].size(), 0U);
  // An out-of-range index and a folder as the destination both make the export fail.
  EXPECT_FALSE(store.exportMacro(1, temp / "x.mac"));
  EXPECT_FALSE(store.exportMacro(0, temp.path()));  // a folder
}

TEST_F(MacroStoreTest, BadImportsAreRefused) {
  ASSERT_TRUE(store.add());
  const std::string before = readText(temp / "macro.config");
  writeText(temp / "text.mac", "not json");
  writeText(temp / "array.mac", "[1, 2]");
  writeText(temp / "noevents.mac", R"({"MacroName": "x"})");
  writeText(temp / "badevents.mac", R"({"Events": 5})");
  // The cases are non-JSON, a top-level array, Events missing, Events not an array, and a file
  // that does not exist.
  for (const char* name : {"text.mac", "array.mac", "noevents.mac", "badevents.mac", "gone.mac"}) {
    const Outcome outcome = store.importMacro(temp / name);
    EXPECT_FALSE(outcome) << name;
    EXPECT_FALSE(outcome.error.empty()) << name;
  }
  EXPECT_FALSE(store.importMacro(temp.path()));
  EXPECT_EQ(readText(temp / "macro.config"), before);
  // Six entries: the four sources, macro.config and .lock.
  EXPECT_EQ(temp.entries().size(), 6U);  // nothing new beside the sources, list and lock file
}

TEST_F(MacroStoreTest, RemoveDeletesEntryAndFile) {
  ASSERT_TRUE(store.add());
  ASSERT_TRUE(store.add());
  ASSERT_TRUE(store.saveEvents(0, {{"down", 10, 4, "0"}}));
  const std::string guid = store.list()[0].guid;
  ASSERT_TRUE(fs::exists(temp / (guid + ".mac")));
  // Removing deletes the macro file along with the entry, and later entries move down one index.
  ASSERT_TRUE(store.remove(0));
  ASSERT_EQ(store.list().size(), 1U);
  EXPECT_EQ(store.list()[0].name, "macro_2");
  EXPECT_FALSE(fs::exists(temp / (guid + ".mac")));
  EXPECT_FALSE(store.remove(5));
}

// Reading a corrupt list reports ParseError with no entries and creates no file, not even the lock
// file.
TEST_F(MacroStoreTest, UnreadableListIsKeptNotOverwritten) {
  writeText(temp / "macro.config", "{\"MacroInfo\": [ {\"MacroName\": ");
  const MacroListRead read = store.readList();
  EXPECT_TRUE(read.entries.empty());
  EXPECT_EQ(read.status, profiles::ReadStatus::ParseError);
  EXPECT_FALSE(read.error.empty());
  // Reading changed nothing.
  EXPECT_EQ(temp.entries(), (std::vector<std::string>{"macro.config"}));
  // add keeps the unreadable text aside at the path given in keptCorrupt, then starts a new list
  // holding only the new entry.
  const Outcome added = store.add();
  ASSERT_TRUE(added) << added.error;
  ASSERT_TRUE(added.keptCorrupt);
  EXPECT_EQ(readText(*added.keptCorrupt), "{\"MacroInfo\": [ {\"MacroName\": ");
  EXPECT_EQ(store.list().size(), 1U);
  // A document of another shape is kept aside the same way.
  writeText(temp / "macro.config", "[\"not a list\"]");
  EXPECT_TRUE(store.list().empty());
  const Outcome again = store.add();
  ASSERT_TRUE(again);
  ASSERT_TRUE(again.keptCorrupt);
  EXPECT_EQ(readText(*again.keptCorrupt), "[\"not a list\"]");
}

// A corrupt macro file loads as no events, so the image gets an empty block: 16 + 2 + 4 = 22
// bytes.
TEST_F(MacroStoreTest, CorruptMacroFileIsNeverOverwrittenSilently) {
  ASSERT_TRUE(store.add());
  const std::string guid = store.list()[0].guid;
  const fs::path file = temp / (guid + ".mac");
  writeText(file, "{\"Events\": [ {\"Action\": \"do");
  EXPECT_TRUE(store.loadEvents(0).empty());
  const auto image = buildStoredMacroImage(store, std::vector<std::size_t>{0}, 1024);
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(image.image.length, 16U + 2 + 4);
  EXPECT_EQ(readText(file), "{\"Events\": [ {\"Action\": \"do");
  // Export copies it as it stands; saving keeps it aside first.
  ASSERT_TRUE(store.exportMacro(0, temp / "copy.mac"));
  EXPECT_EQ(readText(temp / "copy.mac"), readText(file));
  // saveEvents succeeds but first keeps the corrupt text at keptCorrupt.
  const Outcome saved = store.saveEvents(0, {{"down", 1, 1, "5"}});
  ASSERT_TRUE(saved);
  ASSERT_TRUE(saved.keptCorrupt);
  EXPECT_EQ(readText(*saved.keptCorrupt), "{\"Events\": [ {\"Action\": \"do");
}

// A guid that is empty or climbs out of the folder gives no file path. Loading then returns no
// events, saving fails, and removing drops only the list entry.
TEST_F(MacroStoreTest, UnsafeIdentifiersNameNoFile) {
  writeText(temp.path().parent_path() / (temp.path().filename().string() + "-outside.mac"), "{}");
  const std::string escape = "../" + temp.path().filename().string() + "-outside";
  writeText(temp / "macro.config", listFile({{"evil", escape}, {"blank", ""}}));
  EXPECT_FALSE(store.macroFilePath(escape));
  EXPECT_FALSE(store.macroFilePath(""));
  EXPECT_TRUE(store.loadEvents(0).empty());
  EXPECT_FALSE(store.saveEvents(0, {}));
  ASSERT_TRUE(store.remove(0));
  const fs::path outside =
      temp.path().parent_path() / (temp.path().filename().string() + "-outside.mac");
  EXPECT_TRUE(fs::exists(outside));
  // The file was written beside the temp folder, not inside it, so the test removes it itself.
  fs::remove(outside);
}

TEST_F(MacroStoreTest, StoredImageFollowsTheGivenOrder) {
  ASSERT_TRUE(store.add());
  ASSERT_TRUE(store.add());
  ASSERT_TRUE(store.saveEvents(0, {{"down", 10, 4, "300"}, {"up", 10, 4, "0"}}));
  ASSERT_TRUE(store.saveEvents(1, {{"down", 1, 1, "70000"}}));
  // Blocks follow the order given, not the list order, so macro 1's single-event block comes first
  // and its offset moves.
  const std::vector<std::size_t> order = {1, 0};
  const StoredMacroImage built = buildStoredMacroImage(store, order, 128);
  ASSERT_TRUE(built.ok) << built.error;
  ASSERT_TRUE(built.image.ok());
  const std::vector<std::uint8_t> expected = {
      0xAA, 0x55, 0x28, 0x00, 0x02, 0x00, 0,    0,    0,    0,    0,    0,    0, 0, 0, 0,  //
      0x14, 0x00, 0x1C, 0x00,                                                              //
      0x01, 0x00, 0x00, 0x00, 0x70, 0x11, 0x81, 0x01,                          // macro 1
      0x02, 0x00, 0x00, 0x00, 0x2C, 0x01, 0x8A, 0x04, 0x00, 0x00, 0x0A, 0x04,  // macro 0
  };
  EXPECT_EQ(built.image.bytes, expected);
  // The 40-byte image does not fit in 36 bytes. Reading the store succeeded, so built.ok stays
  // true, and the capacity refusal shows only in image.status.
  const StoredMacroImage tooBig = buildStoredMacroImage(store, order, 36);
  ASSERT_TRUE(tooBig.ok);
  EXPECT_EQ(tooBig.image.status, MacroImageStatus::ExceedsCapacity);
  EXPECT_EQ(tooBig.image.excessEvents, 2U);
  // An index with no macro, or a store with no macros, makes the build itself fail.
  EXPECT_FALSE(buildStoredMacroImage(store, std::vector<std::size_t>{2}, 128).ok);
  TempFolder empty;
  EXPECT_FALSE(buildStoredMacroImage(MacroStore(empty.path()), {}, 128).ok);
}

}  // namespace
}  // namespace zr::macro

// The shipped default data: every key the program reads is present with the type it reads.

#include <cstdlib>

#include <gtest/gtest.h>

#include "core/profiles/data_folders.h"
#include "core/profiles/json_access.h"
#include "core/profiles/language_list.h"
#include "core/profiles/lighting_files.h"
#include "core/profiles/profile_data.h"

namespace zr::profiles {
namespace {

// ZR_BUILD_DATA_DIR is a compile-time macro, so the test reads the data the build placed there,
// not any installed copy.
const fs::path kDataDir = fs::path(ZR_BUILD_DATA_DIR) / "DefaultData";

enum class Kind { Integer, Boolean, String, Array, Object };

// A null pointer fails every kind. Integer rejects booleans explicitly, so a true or false in the
// data never passes as a number.
bool hasKind(const Json::Value* v, Kind kind) {
  switch (kind) {
    case Kind::Integer:
      return v != nullptr && v->isIntegral() && !v->isBool();
    case Kind::Boolean:
      return v != nullptr && v->isBool();
    case Kind::String:
      return v != nullptr && v->isString();
    case Kind::Array:
      return json::isArray(v);
    case Kind::Object:
      return json::isObject(v);
  }
  // Reached only with a value outside the enumeration.
  return false;
}

// If the container is not an object, the ASSERT ends only this helper, and the test goes on. Each
// missing or mistyped key is reported as where/key.
void expectKeys(const Json::Value* object, std::initializer_list<const char*> keys, Kind kind,
                const std::string& where) {
  ASSERT_TRUE(json::isObject(object)) << where;
  for (const char* key : keys) {
    EXPECT_TRUE(hasKind(json::find(object, key), kind)) << where << "/" << key;
  }
}

// Reads the file with error reporting and checks the top-level name and UUID strings. It returns
// the first element of Device, or a null Value when there is none, so the callers' key checks fail
// cleanly instead of dereferencing null.
Json::Value sectionOf(const char* file) {
  const ReadResult read = CJsonFile().ReadChecked(kDataDir / file);
  EXPECT_TRUE(read.ok()) << file << ": " << read.error;
  EXPECT_TRUE(hasKind(json::find(read.value, "profilename"), Kind::String)) << file;
  EXPECT_TRUE(hasKind(json::find(read.value, "profileUUID"), Kind::String)) << file;
  const Json::Value* section = json::at(json::find(read.value, "Device"), 0);
  return section ? *section : Json::Value();
}

// All four default profiles share these eleven LightInfo integers and the LightList array.
void expectLighting(const Json::Value& section, const std::string& file) {
  expectKeys(json::find(section, "LightInfo"),
             {"SelectItem", "Light", "Speed", "Fx", "MultiColor", "Red", "Green", "Blue",
              "ZZCCLedMode", "CustomGroup", "OldLedmode"},
             Kind::Integer, file + " LightInfo");
  EXPECT_TRUE(hasKind(json::find(section, "LightList"), Kind::Array)) << file;
}

// Packs type into bits 16 and up, p1 into bits 8 to 15, and p2 into bits 0 to 7. For example,
// code(0x20, 0x00, 0x29) is 0x200029. The largest type used, 0xD0, shifted by 16 still fits in int
// before the cast.
std::uint32_t code(int type, int p1, int p2) {
  return static_cast<std::uint32_t>(type << 16 | p1 << 8 | p2);
}

// The value is copied before unsetenv because the pointer getenv returns may not survive changes
// to the environment. It is restored before the assertions, so a failure cannot leave the override
// cleared; if it was unset, it stays unset.
TEST(DefaultData, IsFoundBesideTheBinary) {
  const char* saved = std::getenv("ZR_DATA_DIR");
  const std::string savedValue = saved ? saved : "";
  ::unsetenv("ZR_DATA_DIR");
  const auto found = programDataFolder();
  if (saved) {
    ::setenv("ZR_DATA_DIR", savedValue.c_str(), 1);
  }
  ASSERT_TRUE(found);
  // equivalent compares filesystem entries, so different spellings of the same folder still match.
  EXPECT_TRUE(fs::equivalent(*found, kDataDir));
}

TEST(DefaultData, KeyboardProfile) {
  const Json::Value section = sectionOf("keyboard.Json");
  expectLighting(section, "keyboard");
  expectKeys(json::find(section, "AudioLightInfo"),
             {"AudioMode", "BkColorR", "BkColorG", "BkColorB", "FgColorR", "FgColorG", "FgColorB",
              "7ColorFlags", "ColorTypeFlags"},
             Kind::Integer, "keyboard AudioLightInfo");
  expectKeys(json::find(section, "SystemStages"),
             {"RepeatDelay", "Repeat", "PollingRate", "Key6Flag", "WinFlag", "WFlag"},
             Kind::Integer, "keyboard SystemStages");
  const Json::Value* custom = json::find(section, "CustomLightMode");
  expectKeys(custom, {"CustomLightModeGroupIndex"}, Kind::Integer, "keyboard CustomLightMode");
  const Json::Value* groups = json::find(custom, "LightColorInfo");
  // Each colour group must hold 126 entries, one per key, matching the 126 keys checked below.
  // Only the last entry, index 125, is checked for the four channels.
  ASSERT_GT(json::arraySize(groups), 0u);
  for (std::size_t g = 0; g < json::arraySize(groups); ++g) {
    ASSERT_EQ(json::arraySize(json::at(groups, g)), 126u) << g;
    expectKeys(json::at(json::at(groups, g), 125), {"Red", "Green", "Blue", "Alpha"}, Kind::Integer,
               "keyboard colour");
  }

  // The default file is loaded as the profile itself, so every key's current code must equal its
  // default code.
  CKeyboardProfiledata data(kDataDir / "keyboard.Json");
  ASSERT_TRUE(data.LoadProfile(kDataDir / "keyboard.Json"));
  const KeyList keys = data.GetKeyList();
  ASSERT_EQ(keys.size(), 126u);
  for (const auto& key : keys) {
    EXPECT_EQ(key.currentCode(), key.defaultCode()) << key.keyIndex();
  }
  // Spot checks across the rows of the key layout.
  EXPECT_EQ(keys[0].defaultCode(), code(0x20, 0x00, 0x29));
  // The same code, 0xA01B00, is also expected for the mouse button at index 8.
  EXPECT_EQ(keys[16].defaultCode(), code(0xA0, 0x1B, 0x00));
  EXPECT_EQ(keys[84].defaultCode(), code(0x20, 0x02, 0x00));
  EXPECT_EQ(keys[95].defaultCode(), code(0x20, 0x20, 0x00));
  EXPECT_EQ(keys[110].defaultCode(), code(0xA0, 0x01, 0x00));
  EXPECT_EQ(keys[120].defaultCode(), code(0xD0, 0xA2, 0x01));
  EXPECT_EQ(keys[125].defaultCode(), code(0x20, 0x80, 0x00));
  // The loaded brightness must not exceed 4.
  EXPECT_LE(data.GetLightInfo().brightness, 4);
}

TEST(DefaultData, MouseProfile) {
  const Json::Value section = sectionOf("mouse.Json");
  expectLighting(section, "mouse");
  expectKeys(
      json::find(section, "SystemStages"),
      {"MouseSpeed", "DoubleClickTime", "ScorllPage", "PointerPrecision", "WheelScorlllinse"},
      Kind::Integer, "mouse SystemStages");
  expectKeys(json::find(section, "ReportStages"), {"StageActive"}, Kind::Integer, "mouse");
  expectKeys(json::find(section, "DPIStages"), {"StageActive"}, Kind::Integer, "mouse");
  const Json::Value* stages = json::find(json::find(section, "DPIStages"), "StageDPIs");
  // Exactly five DPI stages are required, and the loaded active stage must index one of them.
  ASSERT_EQ(json::arraySize(stages), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    expectKeys(json::at(stages, i),
               {"StageActive", "StageXY", "StageDPIX", "StageDPIY", "StageColorR", "StageColorG",
                "StageColorB"},
               Kind::Integer, "mouse stage " + std::to_string(i));
  }
  const Json::Value* correction = json::find(section, "CorrectInfo");
  ASSERT_GT(json::arraySize(correction), 0u);
  // Every correction entry needs three integers and a name string. chosenCorrection must then find
  // one of them in the loaded list.
  for (std::size_t i = 0; i < json::arraySize(correction); ++i) {
    expectKeys(json::at(correction, i), {"CorrectPixThresh", "CorrectMinSq", "CorrectSelect"},
               Kind::Integer, "mouse correction");
    expectKeys(json::at(correction, i), {"CorrectName"}, Kind::String, "mouse correction");
  }

  CMouseProfiledata data(kDataDir / "mouse.Json");
  ASSERT_TRUE(data.LoadProfile(kDataDir / "mouse.Json"));
  EXPECT_NE(chosenCorrection(data.GetCorrectList()), nullptr);
  EXPECT_LT(data.GetActiveStage(), 5);
  const KeyList buttons = data.GetKeyList();
  // Eleven buttons in order. For example, code(0x16, 0x90, 1) is 0x169001 and code(0x14, 0x78, 2)
  // is 0x147802. Both default and current codes must equal these.
  const std::uint32_t expected[11] = {code(0x10, 0x01, 0), code(0x10, 0x02, 0), code(0x10, 0x04, 0),
                                      code(0x10, 0x10, 0), code(0x10, 0x08, 0), code(0x13, 0x01, 0),
                                      code(0x13, 0x02, 0), code(0x13, 0x03, 0), code(0xA0, 0x1B, 0),
                                      code(0x16, 0x90, 1), code(0x14, 0x78, 2)};
  ASSERT_EQ(buttons.size(), 11u);
  for (std::size_t i = 0; i < 11; ++i) {
    EXPECT_EQ(buttons[i].defaultCode(), expected[i]) << i;
    EXPECT_EQ(buttons[i].currentCode(), expected[i]) << i;
  }
}

TEST(DefaultData, MousePadAndHeadsetProfiles) {
  // The mouse pad file is checked only for the shared lighting keys.
  expectLighting(sectionOf("MousePad.Json"), "MousePad");
  const Json::Value section = sectionOf("HD.Json");
  expectLighting(section, "HD");
  expectKeys(json::find(section, "SystemSetStages"),
             {"MagicEnable", "MagicType", "EqType", "CustomEqSeletIndex", "MicInSelect",
              "MicInValue", "MicMoniterSelect", "MicMoniterValue"},
             Kind::Integer, "HD SystemSetStages");
  const Json::Value* presets = json::find(section, "EQHzValueInfo");
  // Thirteen EQ presets, each with kEqBands entries holding an integer "value".
  ASSERT_EQ(json::arraySize(presets), 13u);
  for (std::size_t p = 0; p < 13; ++p) {
    ASSERT_EQ(json::arraySize(json::at(presets, p)), kEqBands) << p;
    for (std::size_t k = 0; k < kEqBands; ++k) {
      expectKeys(json::at(json::at(presets, p), k), {"value"}, Kind::Integer, "HD band");
    }
  }
  EXPECT_TRUE(hasKind(json::find(section, "CustomEQNameInfo"), Kind::Array));
  EXPECT_TRUE(hasKind(json::find(section, "CustomEQHzValueInfo"), Kind::Array));
}

TEST(DefaultData, LightingFilesAndLanguages) {
  const Json::Value lights = CJsonFile().Read(kDataDir / kDefaultLightFileName);
  // Each device kind reads its own row of DefaultLightName, given by lightingRow. Each mode needs
  // a string name, a boolean visibility and an integer value, and the loaded row must name at
  // least one area.
  for (DeviceKind kind : kAllDeviceKinds) {
    const std::size_t row = lightingRow(kind);
    const Json::Value* modes = json::at(json::find(lights, "DefaultLightName"), row);
    ASSERT_GT(json::arraySize(modes), 0u) << folderName(kind);
    for (std::size_t i = 0; i < json::arraySize(modes); ++i) {
      expectKeys(json::at(modes, i), {"LightName"}, Kind::String, "light mode");
      expectKeys(json::at(modes, i), {"visible"}, Kind::Boolean, "light mode");
      expectKeys(json::at(modes, i), {"value"}, Kind::Integer, "light mode");
    }
    EXPECT_GT(loadDefaultLight(kDataDir / kDefaultLightFileName, row).areaNames.size(), 0u);
  }
  // The mouse sends at most ten built-in modes; the keyboard's custom mode 21 and music modes
  // 29 and 30 exist.
  EXPECT_LE(loadDefaultLight(kDataDir / kDefaultLightFileName, 0).modes.size(), 10u);
  EXPECT_GT(loadDefaultLight(kDataDir / kDefaultLightFileName, 1).modes.size(), 30u);

  const Json::Value audio = CJsonFile().Read(kDataDir / kAudioFileName);
  // In the audio file, Device is looked up as an object directly, unlike the profile files where
  // it is an array.
  const Json::Value* info = json::find(json::find(audio, "Device"), "AudioLightInfo");
  expectKeys(info, {"nStyleName1", "nStyleName2", "nStyleName3", "nStyleName4"}, Kind::String,
             "AudioFile");
  expectKeys(info,
             {"nAudioStyle", "nStyleR0", "nStyleG0", "nStyleB0", "nStyleR1", "nStyleG1", "nStyleB1",
              "nStyleR2", "nStyleG2", "nStyleB2", "nStyleR3", "nStyleG3", "nStyleB3"},
             Kind::Integer, "AudioFile");

  const Json::Value languageDoc = CJsonFile().Read(kDataDir / kLanguageFileName);
  const Json::Value* languages = json::find(languageDoc, "Language");
  ASSERT_GE(json::arraySize(languages), 2u);
  for (std::size_t i = 0; i < json::arraySize(languages); ++i) {
    expectKeys(json::at(languages, i), {"Language_ID"}, Kind::Integer, "language");
    expectKeys(json::at(languages, i), {"Language_name", "Language_file", "Language_text"},
               Kind::String, "language");
  }
  const auto list = loadLanguageList(kDataDir / kLanguageFileName);
  std::vector<std::string> names;
  for (const auto& entry : list) {
    names.push_back(entry.name);
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "en"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "zh_CN"), names.end());
  // The default language ID must sit at index 0 of the list.
  EXPECT_EQ(indexOfLanguageId(list, kDefaultLanguageId), 0u);
}

TEST(LanguageList, EntriesKeepTheirPositions) {
  const auto doc = CJsonFile::ParseText(R"({"Language": [
      {"Language_ID": 7, "Language_name": "a"}, null, {"Language_ID": "x"},
      {"Language_ID": 9, "Language_name": "b", "Language_file": "b.xml",
       "Language_text": "b_text"}]})");
  ASSERT_TRUE(doc.ok());
  // Entries keep their array positions, so indices stay aligned with the file. The null element
  // becomes an empty LanguageEntry, and the string ID "x" yields id 0.
  const auto list = parseLanguageList(doc.value);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[1], LanguageEntry{});
  EXPECT_EQ(list[2].id, 0);
  EXPECT_EQ(list[3], (LanguageEntry{9, "b", "b.xml", "b_text"}));
  EXPECT_EQ(indexOfLanguageId(list, 9), 3u);
  // When the ID is unknown, the lookup falls back to index 0.
  EXPECT_EQ(indexOfLanguageId(list, 1234), 0u);  // unknown: the first language
  // A document that is not an object gives an empty list.
  EXPECT_TRUE(parseLanguageList(Json::Value("junk")).empty());
}

}  // namespace
}  // namespace zr::profiles

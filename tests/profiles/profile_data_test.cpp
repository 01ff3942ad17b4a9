/*
 * Tests the profile data classes for mouse, keyboard and headset. LoadProfile reads a profile file
 * into a Device section. When that file is missing or the wrong shape, it is rebuilt from the
 * default profile, and unusable text is kept aside first. Getters turn the section into fixed byte
 * records or 32-bit words, setters write values back into the same JSON, and unrelated members are
 * left as they were. The ProfileDataTest fixture writes kDefault into its own TempFolder and
 * points a CMouseProfiledata at it before each test.
 */
#include "core/profiles/profile_data.h"

#include <gtest/gtest.h>

#include "profiles/temp_folder.h"

namespace zr::profiles {
namespace {

using zr::testing::readText;
using zr::testing::TempFolder;
using zr::testing::writeText;

// Records a test failure with the parser's message if the text does not parse, then returns the
// parsed value.
Json::Value parse(const std::string& text) {
  auto result = CJsonFile::ParseText(text);
  EXPECT_TRUE(result.ok()) << result.error;
  return result.value;
}

// A small default profile with every group the readers look at.
constexpr const char* kDefault = R"({
  "profilename": "default", "profileUUID": "default",
  "Device": [{
    "LightInfo": {"SelectItem": 2, "Light": 4, "Speed": 3, "Fx": 1, "MultiColor": 1,
                  "Red": 255, "Green": 128, "Blue": 1, "ZZCCLedMode": 5, "CustomGroup": 6,
                  "OldLedmode": 7},
    "AudioLightInfo": {"AudioMode": 1, "BkColorR": 2, "BkColorG": 3, "BkColorB": 4,
                       "FgColorR": 5, "FgColorG": 6, "FgColorB": 7, "7ColorFlags": true,
                       "ColorTypeFlags": 0},
    "LightList": [{"LEDREGMode": 1, "LEDBrightness": 2, "LEDSpeed": 3, "LEDDirection": 9,
                   "LEDMultiColor": false, "red": 10, "green": 11, "blue": 12},
                  null,
                  {"LEDREGMode": 4}],
    "KeyList": [{"Assignment": 2097193, "DefaultAssignment": 2097193},
                {"Assignment": 7340288}],
    "SystemStages": {"RepeatDelay": 2, "Repeat": 30, "PollingRate": 3, "Key6Flag": 1,
                     "WinFlag": 65537, "WFlag": 0},
    "DPIStages": {"StageActive": 2, "StageDPIs": [
      {"StageActive": 1, "StageXY": 0, "StageDPIX": 12000, "StageDPIY": 800,
       "StageColorR": 255, "StageColorG": 0, "StageColorB": 16},
      {"StageActive": 1}, {"StageActive": 1}, {"StageActive": 0}, {"StageActive": 1}]},
    "ReportStages": {"StageActive": 3}
  }]
})";

class ProfileDataTest : public ::testing::Test {
 protected:
  // Runs before every TEST_F, so each test starts from a fresh copy of the default.
  void SetUp() override {
    writeText(dir / "default.Json", kDefault);
    data.SetDefaultPath(dir / "default.Json");
  }
  TempFolder dir;
  CJsonFile file;
  // Unlike the keyboard and headset classes further down, this one gets its default path through
  // SetDefaultPath rather than its constructor.
  CMouseProfiledata data;
};

TEST_F(ProfileDataTest, RebuiltProfileCarriesTheNameAndIdentifierOfItsListEntry) {
  // Without them an export of the profile could not be imported again.
  writeText(dir / "ProfileList.ini",
            R"({"profilelist": [{"profilename": "Game", "profileUUID": "p"}]})");
  // Every case ends with Device[0] rebuilt from the default and profileUUID set to the file stem
  // "p". The name comes from the list entry unless the file holds a name of its own.
  struct Case {
    const char* file;
    const char* content;  // nullptr: no file
    const char* name;
  };
  const Case cases[] = {
      {"p.Json", nullptr, "Game"},                                    // missing
      {"p.Json", "{\"Device\": [", "Game"},                           // unreadable, kept aside
      {"p.Json", R"({"profilename": "Mine", "Device": 1})", "Mine"},  // its own name stays
  };
  for (const auto& c : cases) {
    // Each case first removes the file rebuilt by the case before, so it starts from its own
    // content.
    std::filesystem::remove(dir / c.file);
    if (c.content != nullptr) {
      writeText(dir / c.file, c.content);
    }
    const auto loaded = data.LoadProfile(dir / c.file);
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_TRUE(loaded.createdFromDefault);
    const Json::Value written = file.Read(dir / c.file);
    EXPECT_EQ(written["profilename"], c.name) << c.file;
    EXPECT_EQ(written["profileUUID"], std::filesystem::path(c.file).stem().string());
    EXPECT_EQ(written["Device"][0], parse(kDefault)["Device"][0]);
  }
  // A file the list does not name (deleted elsewhere) is not made again.
  const auto unlisted = data.LoadProfile(dir / "q.Json");
  EXPECT_FALSE(unlisted);
  // entryGone tells the caller that LoadProfile failed because the list no longer names the file.
  EXPECT_TRUE(unlisted.entryGone);
  EXPECT_FALSE(std::filesystem::exists(dir / "q.Json"));
}

TEST_F(ProfileDataTest, SavingKeepsOtherKeysAndDeviceElements) {
  // The file has a second Device element and an "extra" member, and saving must change only
  // element 0's LightInfo.
  writeText(dir / "p.Json", R"({"profilename": "Mine", "extra": [1, 2],
                                 "Device": [{"LightInfo": {"Light": 1}}, {"other": true}]})");
  ASSERT_TRUE(data.LoadProfile(dir / "p.Json"));
  data.SetProfilePath(dir / "p.Json");
  data.SetProfilePath("");  // ignored
  LightInfoRecord light = data.GetLightInfo();
  light.brightness = 3;
  data.SetLightInfo(light);
  ASSERT_TRUE(data.SaveProfile());
  const Json::Value saved = file.Read(dir / "p.Json");
  EXPECT_EQ(saved["profilename"], "Mine");
  EXPECT_EQ(saved["extra"], parse("[1, 2]"));
  EXPECT_EQ(saved["Device"][1], parse(R"({"other": true})"));
  EXPECT_EQ(saved["Device"][0]["LightInfo"]["Light"], 3);
  EXPECT_EQ(saved["Device"][0]["LightInfo"]["MultiColor"], 0);  // written as an integer
}

TEST_F(ProfileDataTest, LightRecordsPackExactly) {
  ASSERT_TRUE(data.LoadProfile(dir / "default.Json"));
  const LightInfoRecord light = data.GetLightInfo();
  // Byte order: SelectItem, Light, Speed, Fx, MultiColor, Red, Green, Blue, three zero bytes, then
  // ZZCCLedMode, CustomGroup and OldLedmode.
  EXPECT_EQ(light.toBytes(),
            (std::array<std::uint8_t, 14>{2, 4, 3, 1, 1, 255, 128, 1, 0, 0, 0, 5, 6, 7}));
  // Each word packs four bytes little-endian: bytes 2, 4, 3, 1 give 0x01030402, and bytes 6, 7, 0,
  // 0 give 0x00000706.
  EXPECT_EQ(light.toWords(),
            (std::array<std::uint32_t, 4>{0x01030402u, 0x0180FF01u, 0x05000000u, 0x00000706u}));
  // Bytes 8-10 of the word form are ignored on the way in.
  data.SetLightInfo(std::array<std::uint32_t, 4>{0x01030402u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x0706u});
  EXPECT_EQ(data.GetLightInfo().toBytes()[8], 0);
  EXPECT_EQ(data.GetLightInfo().toBytes()[11], 0xFF);
  EXPECT_EQ(data.GetLightInfo().multiColor, 1);  // 0xFF stored, read back as a flag

  const AudioLightRecord audio = data.GetAudioLightInfo();
  // AudioMode, the background colour, the foreground colour, 7ColorFlags true as 1, then
  // ColorTypeFlags. The ninth byte is the low byte of the third word, here 0.
  EXPECT_EQ(audio.toBytes(), (std::array<std::uint8_t, 9>{1, 2, 3, 4, 5, 6, 7, 1, 0}));
  EXPECT_EQ(audio.toWords(), (std::array<std::uint32_t, 3>{0x04030201u, 0x01070605u, 0u}));
  EXPECT_EQ(AudioLightRecord::fromWords(audio.toWords()), audio);

  const auto list = data.GetLightList();
  ASSERT_EQ(list.size(), 3u);
  // Mode 1, brightness 2 and speed 3 come first. LEDDirection 9 appears as 1 and false as 0, then
  // the colours follow, and byte 10 is 1.
  EXPECT_EQ(list[0].toBytes(),
            (std::array<std::uint8_t, 14>{1, 2, 3, 1, 0, 10, 11, 12, 0, 0, 1, 0, 0, 0}));
  // A null element still takes a slot, so list positions match JSON positions.
  EXPECT_EQ(list[1].toBytes(), (std::array<std::uint8_t, 14>{}));  // null element
  EXPECT_EQ(list[2].mode, 4);
  // An element holding only LEDREGMode still reads as present.
  EXPECT_EQ(list[2].present, 1);
}

TEST_F(ProfileDataTest, SpeedAndBrightnessAreClampedAndWrongTypesReadAsAbsent) {
  writeText(dir / "p.Json", R"({"Device": [{"LightInfo": {
      "SelectItem": "three", "Light": 9, "Speed": -2, "Fx": [1], "MultiColor": 2.5,
      "Red": 300, "Green": true}}]})");
  ASSERT_TRUE(data.LoadProfile(dir / "p.Json"));
  const LightInfoRecord light = data.GetLightInfo();
  // A string and an array read as 0. Light 9 clamps to 4 and Speed -2 to 0. 2.5 becomes a set
  // flag, Red 300 keeps its low byte 44, and true reads as 1.
  EXPECT_EQ(light.mode, 0);
  EXPECT_EQ(light.brightness, 4);
  EXPECT_EQ(light.speed, 0);
  EXPECT_EQ(light.direction, 0);
  EXPECT_EQ(light.multiColor, 1);
  EXPECT_EQ(light.red, 300 & 0xFF);
  EXPECT_EQ(light.green, 1);
  LightInfoRecord set = light;
  set.speed = 7;
  data.SetLightInfo(set);
  // Speed 7 is clamped to 4 on the way into the JSON as well.
  EXPECT_EQ(data.Section()["LightInfo"]["Speed"], 4);
}

TEST_F(ProfileDataTest, NothingOfThePreviousProfileSurvivesALoad) {
  ASSERT_TRUE(data.LoadProfile(dir / "default.Json"));
  data.SetLightConfigPath(dir / "none.config");
  ASSERT_EQ(data.GetDpiStages().size(), 5u);
  ASSERT_EQ(data.GetLightInfo().mode, 2);
  ASSERT_FALSE(data.GetLightList().empty());

  // three.Json holds only DPI stages, so every other group must come back empty or default rather
  // than left over from the default profile.
  writeText(dir / "three.Json", R"({"Device": [{"DPIStages": {"StageActive": 1, "StageDPIs": [
      {"StageDPIX": 100}, {"StageDPIX": 200}, {"StageDPIX": 300}]}}]})");
  ASSERT_TRUE(data.LoadProfile(dir / "three.Json"));
  const auto stages = data.GetDpiStages();
  ASSERT_EQ(stages.size(), 3u);
  EXPECT_EQ(stages[2].x, 300);
  EXPECT_EQ(data.GetActiveStage(), 1);
  EXPECT_EQ(data.GetLightInfo(), LightInfoRecord{});
  EXPECT_EQ(data.GetAudioLightInfo(), AudioLightRecord{});
  EXPECT_TRUE(data.GetLightList().empty());
  EXPECT_TRUE(data.GetCorrectList().empty());
  EXPECT_TRUE(data.GetKeyList().empty());
}

TEST_F(ProfileDataTest, KeyListRecords) {
  ASSERT_TRUE(data.LoadProfile(dir / "default.Json"));
  KeyList keys = data.GetKeyList();
  ASSERT_EQ(keys.size(), 2u);
  // The twelve bytes are the current assignment's six, then the default's six. 2097193 is
  // 0x200029, and its bytes 0x20, 0x00, 0x29 sit at offsets 2 to 4 of each half. Byte 0 of each
  // half equals the key's position in the list.
  EXPECT_EQ(keys[0].bytes,
            (std::array<std::uint8_t, 12>{0, 0, 0x20, 0x00, 0x29, 0, 0, 0, 0x20, 0x00, 0x29, 0}));
  // No "DefaultAssignment": the default half's code is zero.
  EXPECT_EQ(keys[1].bytes,
            (std::array<std::uint8_t, 12>{1, 0, 0x70, 0x01, 0x00, 0, 1, 0, 0, 0, 0, 0}));
  // 7340288 is 0x700100. keysPlayingMacro with 1 picks out position 1 only.
  EXPECT_TRUE(keys[1].playsMacro());
  EXPECT_EQ(keysPlayingMacro(keys, 1), std::vector<std::size_t>{1});
  // restoreDefault copies the default half, code 0 here, into the current half; setCurrentCode
  // changes only the current half.
  keys[1].restoreDefault();
  keys[0].setCurrentCode(0x710300);
  data.SetKeyList(keys);
  EXPECT_EQ(data.Section()["KeyList"][0]["Assignment"], 0x710300);
  EXPECT_EQ(data.Section()["KeyList"][0]["DefaultAssignment"], 2097193);  // never written
  EXPECT_EQ(data.Section()["KeyList"][1]["Assignment"], 0);
  // SetKeyList does not add DefaultAssignment where the file had none.
  EXPECT_FALSE(data.Section()["KeyList"][1].isMember("DefaultAssignment"));
}

TEST_F(ProfileDataTest, OtherProfileIsEditedWithoutTouchingTheCurrentOne) {
  ASSERT_TRUE(data.LoadProfile(dir / "default.Json"));
  writeText(dir / "other.Json", R"({"profilename": "o", "Device": [{"KeyList": [
      {"Assignment": 7340544, "DefaultAssignment": 1048832}]}]})");
  // LoadOtherProfile fills a second document, kept apart from the current section.
  ASSERT_TRUE(data.LoadOtherProfile(dir / "other.Json"));
  KeyList keys = data.GetOtherKeyList();
  ASSERT_EQ(keys.size(), 1u);
  keys[0].restoreDefault();
  data.SetOtherKeyList(keys);
  ASSERT_TRUE(data.SaveOtherProfile(dir / "other.Json"));
  const Json::Value saved = file.Read(dir / "other.Json");
  // The restored default, 1048832, is now the Assignment.
  EXPECT_EQ(saved["Device"][0]["KeyList"][0]["Assignment"], 1048832);
  EXPECT_EQ(saved["profilename"], "o");
  EXPECT_EQ(data.GetKeyList().size(), 2u);  // the current profile is unchanged
}

TEST_F(ProfileDataTest, MouseStagesWordsAndCorrection) {
  writeText(dir / "p.Json", R"({"Device": [{
      "SystemStages": {"MouseSpeed": 10, "DoubleClickTime": 500, "ScorllPage": 0,
                       "PointerPrecision": 1, "WheelScorlllinse": 3},
      "CorrectInfo": [{"CorrectPixThresh": 1, "CorrectMinSq": 2, "CorrectSelect": 0,
                       "CorrectName": "low"},
                      {"CorrectPixThresh": 3, "CorrectMinSq": 4, "CorrectSelect": 1,
                       "CorrectName": "高"}]}]})");
  ASSERT_TRUE(data.LoadProfile(dir / "p.Json"));
  // No "ReportStages": the high half of C is 0.
  EXPECT_EQ(data.GetSystemStages(), (SystemWords{0x000A01F4u, 0x00000001u, 0x00000003u}));
  const auto correction = data.GetCorrectList();
  // The chosen entry is the second, the one with CorrectSelect 1.
  ASSERT_NE(chosenCorrection(correction), nullptr);
  EXPECT_EQ(chosenCorrection(correction)->name, "高");

  ASSERT_TRUE(data.LoadProfile(dir / "default.Json"));
  const auto stages = data.GetDpiStages();
  // StageActive 1, StageXY 0, then StageDPIX 12000 (0x2EE0) and StageDPIY 800 (0x0320)
  // little-endian, then the stage colour.
  EXPECT_EQ(stages[0].toBytes(),
            (std::array<std::uint8_t, 9>{1, 0, 0xE0, 0x2E, 0x20, 0x03, 255, 0, 16}));
  // Word C is split back: its high half, 2, goes to ReportStages StageActive, and its low half,
  // 10, goes to WheelScorlllinse.
  data.SetSystemStages({0x00050006u, 0x00070008u, 0x0002000Au});
  EXPECT_EQ(data.Section()["ReportStages"]["StageActive"], 2);
  EXPECT_EQ(data.Section()["SystemStages"]["WheelScorlllinse"], 10);
  EXPECT_EQ(data.GetSystemStages(), (SystemWords{0x00050006u, 0x00070008u, 0x0002000Au}));
}

TEST(KeyboardProfileData, SystemWordsAndCustomColours) {
  TempFolder dir;
  writeText(dir / "default.Json", kDefault);
  // This class takes the default path in its constructor. Loading the missing p.Json succeeds with
  // kDefault's values, as the words below show.
  CKeyboardProfiledata data(dir / "default.Json");
  ASSERT_TRUE(data.LoadProfile(dir / "p.Json"));
  // WinFlag 65537 keeps its low 16 bits.
  EXPECT_EQ(data.GetSystemStages(), (SystemWords{0x0002001Eu, 0x00030001u, 0x00010000u}));
  // A is RepeatDelay 2 high and Repeat 30 (0x1E) low, B is PollingRate 3 high and Key6Flag 1 low,
  // and C is WinFlag high and WFlag low. fromWords reads Repeat back from A's low half.
  EXPECT_EQ(KeyboardSystemSettings::fromWords(data.GetSystemStages()).repeat, 30);

  // The getter writes as well as reads: it creates group 2 in the JSON with 126 zeroed entries,
  // Alpha included.
  const auto colours = data.GetCustomLightColors(2, 126);
  EXPECT_EQ(colours, std::vector<CustomLightColor>(126));
  const Json::Value& group = data.Section()["CustomLightMode"]["LightColorInfo"][2];
  ASSERT_EQ(group.size(), 126u);
  EXPECT_EQ(group[125]["Alpha"], 0);
  // The group number stays 0 until it is set.
  EXPECT_EQ(data.GetCustomLightGroup(), 0);

  std::vector<CustomLightColor> painted(126);
  painted[5] = {1, 2, 3, 4};
  data.SetCustomLightColors(2, painted);
  data.SetCustomLightGroup(2);
  ASSERT_TRUE(data.SaveProfile().ok == false);  // no profile path chosen yet
  data.SetProfilePath(dir / "p.Json");
  ASSERT_TRUE(data.SaveProfile());
  CKeyboardProfiledata again(dir / "default.Json");
  ASSERT_TRUE(again.LoadProfile(dir / "p.Json"));
  EXPECT_EQ(again.GetCustomLightGroup(), 2);
  EXPECT_EQ(again.GetCustomLightColors(2, 126)[5], (CustomLightColor{1, 2, 3, 4}));
  EXPECT_EQ(again.GetSystemStages(), data.GetSystemStages());

  // Writing takes RepeatDelay 3 from A's high half and WFlag 1 from C's low half.
  data.SetSystemStages({0x00030010u, 0x00020000u, 0x00000001u});
  EXPECT_EQ(data.Section()["SystemStages"]["RepeatDelay"], 3);
  EXPECT_EQ(data.Section()["SystemStages"]["WFlag"], 1);
}

TEST(HeadsetProfileData, AudioSettingsAndEqualisers) {
  TempFolder dir;
  // Preset element 0 is empty, and element 1 holds ten values.
  writeText(dir / "default.Json", R"({"Device": [{"EQHzValueInfo": [
      [], [{"value": 1}, {"value": 2}, {"value": 3}, {"value": 4}, {"value": 5},
           {"value": 6}, {"value": 7}, {"value": 8}, {"value": 9}, {"value": -10}]]}]})");
  CRi6533Profiledata data(dir / "default.Json");
  ASSERT_TRUE(data.LoadProfile(dir / "p.Json"));
  // This default has no audio settings, so they read as a default-constructed value.
  EXPECT_EQ(data.GetAudioSettings(), HeadsetAudioSettings{});
  const std::vector<int> preset1{1, 2, 3, 4, 5, 6, 7, 8, 9, -10};
  // Indexes 0 and 20 both give element 1's values, and 13 gives nothing. Index 5 gives ten zeros
  // and grows the JSON list to six entries: entry 4 stays null and entry 5 holds a single 0.
  EXPECT_EQ(data.GetEqPreset(0), preset1);
  EXPECT_EQ(data.GetEqPreset(20), preset1);
  EXPECT_TRUE(data.GetEqPreset(13).empty());
  EXPECT_EQ(data.GetEqPreset(5), std::vector<int>(10, 0));
  const Json::Value& presets = data.Section()["EQHzValueInfo"];
  ASSERT_EQ(presets.size(), 6u);
  EXPECT_TRUE(presets[4].isNull());
  EXPECT_EQ(presets[5].size(), 1u);
  EXPECT_EQ(presets[5][0]["value"], 0);

  HeadsetAudioSettings audio;
  audio.eqType = 13;
  audio.micInValue = 80;
  data.SetAudioSettings(audio);
  data.SetCustomEqNames({"Bass", "Voice"});
  data.SetCustomEq(1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  data.SetEqPreset(13, {9, 9});  // custom: nothing written
  EXPECT_EQ(data.Section()["SystemSetStages"]["MicInValue"], 80);
  EXPECT_EQ(data.GetAudioSettings(), audio);
  EXPECT_EQ(data.GetCustomEqNames(), (std::vector<std::string>{"Bass", "Voice"}));
  // A custom EQ slot that was never set reads as ten zeros.
  EXPECT_EQ(data.GetCustomEq(1), std::vector<int>(10, 1));
  EXPECT_EQ(data.GetCustomEq(0), std::vector<int>(10, 0));
}

TEST_F(ProfileDataTest, UnusableProfileFilesAreKeptAndRebuilt) {
  struct Case {
    const char* name;
    const char* content;
    bool kept;
  };
  // Text that does not parse and an array root are kept aside. A parseable object whose Device is
  // the wrong shape is rebuilt without a copy.
  const Case cases[] = {
      {"garbage", "{\"Device\": [", true},
      {"array root", "[1, 2, 3]", true},
      {"no section", R"({"profilename": "x", "Device": "oops"})", false},
      {"section of wrong type", R"({"Device": [42]})", false},
      // Rewriting these would change a member the program does not own: a copy is kept.
      {"text that is not UTF-8", "{\"note\": \"caf\x81\"}", true},
      {"a key given twice", R"({"note": 1, "note": 2})", true},
      {"text after the document", "{\"note\": 1} {}", true},
  };
  for (const auto& c : cases) {
    // Each case gets its own folder, so copies kept by one case do not show up in the next.
    TempFolder folder;
    writeText(folder / "p.Json", c.content);
    const auto loaded = data.LoadProfile(folder / "p.Json");
    ASSERT_TRUE(loaded) << c.name << ": " << loaded.error;
    EXPECT_TRUE(loaded.createdFromDefault) << c.name;
    EXPECT_EQ(loaded.keptCorrupt.has_value(), c.kept) << c.name;
    if (loaded.keptCorrupt) {
      EXPECT_EQ(readText(*loaded.keptCorrupt), c.content) << c.name;
    }
    // Mode 2 is kDefault's SelectItem, which shows the rebuilt section is the one loaded.
    EXPECT_EQ(data.GetLightInfo().mode, 2) << c.name;
    EXPECT_EQ(file.Read(folder / "p.Json")["Device"][0], parse(kDefault)["Device"][0]);
  }
}

TEST_F(ProfileDataTest, MissingDefaultLeavesNothingLoadedAndWritesNothing) {
  // This default path names a file that does not exist.
  CMouseProfiledata lonely(dir / "absent.Json");
  const auto loaded = lonely.LoadProfile(dir / "p.Json");
  EXPECT_FALSE(loaded);
  EXPECT_FALSE(loaded.error.empty());
  lonely.SetProfilePath(dir / "p.Json");
  EXPECT_FALSE(lonely.SaveProfile());
  EXPECT_FALSE(std::filesystem::exists(dir / "p.Json"));
  // After the failed load, light info stays at its defaults.
  EXPECT_EQ(lonely.GetLightInfo(), LightInfoRecord{});
}

TEST_F(ProfileDataTest, CustomEffectIsReadFromTheDeviceFolderOnly) {
  TempFolder cwd;
  // The working directory is process-wide. It is moved to a folder holding a decoy abc.light with
  // mode 99, which would show up if the effect were read relative to it.
  const auto savedCwd = std::filesystem::current_path();
  std::filesystem::current_path(cwd.path());
  writeText(cwd / "abc.light", R"({"LEDEffectList": [{"LEDREGMode": 99}]})");
  writeText(dir / "abc.light", R"({"LEDEffectList": [
      {"LEDREGMode": 3, "LEDDirection": 1, "LEDBrightness": 4, "LEDSpeed": 2,
       "LEDMultiColor": 1, "red": 5, "green": 6, "blue": 7, "Time": 1000},
      {"LEDREGMode": 4, "Time": -1, "Cyle": 3}]})");
  // In row 0, SelectItem 2 picks the third entry, "abc".
  writeText(dir / "brimo_light.config", R"({"LightInfo": [
      [{"Guid": "x"}, {"Guid": "y"}, {"LightName": "mine", "Guid": "abc"}],
      [{"Guid": "../abc"}, {"Guid": ""}, {"Guid": "/etc/abc"}]]})");
  data.SetLightConfigPath(dir / "brimo_light.config");
  ASSERT_TRUE(data.LoadProfile(dir / "default.Json"));  // "SelectItem" 2
  const auto steps = data.GetCustomEffect();
  ASSERT_EQ(steps.size(), 2u);
  // Mode 3, brightness 4 and speed 2 come first, then the two flags set to 1, the colours, Time
  // 1000 and cycles 0.
  EXPECT_EQ(steps[0], (LightEffectStep{3, 4, 2, 1, 1, 5, 6, 7, 1000, 0}));
  // "Cyle" is read as cycles, and a negative Time is kept as written.
  EXPECT_EQ(steps[1].cycles, 3);
  EXPECT_EQ(steps[1].time, -1);

  data.SetLightConfigRow(1);  // that row only names files outside the folder or none at all
  ASSERT_TRUE(data.LoadProfile(dir / "default.Json"));
  EXPECT_TRUE(data.GetCustomEffect().empty());
  // Modes 0 and 1 pick "../abc" and "" in row 1, and both are refused.
  for (int mode : {0, 1}) {
    LightInfoRecord light = data.GetLightInfo();
    light.mode = static_cast<std::uint8_t>(mode);
    data.SetLightInfo(light);
    EXPECT_FALSE(data.CustomEffectPath().has_value());
  }
  // Restores the working directory for the tests that follow.
  std::filesystem::current_path(savedCwd);
}

TEST_F(ProfileDataTest, ParsedDocumentGivesTheSectionTheFileGives) {
  // The text seam and the file path must agree; the text seam never rebuilds or writes.
  struct Case {
    const char* text;
    bool hasSection;
  };
  // A section exists only when Device is an array whose element 0 is an object.
  const Case cases[] = {
      {R"({"Device": [{"LightInfo": {"SelectItem": 9}}]})", true},
      {R"({"Device": [7, {"LightInfo": {}}]})", false},  // element 0 is no object
      {R"({"Device": {"LightInfo": {}}})", false},
      {R"([{"LightInfo": {}}])", false},
      {"not json", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    writeText(dir / "p.Json", c.text);
    // fromText has no default path, so LoadProfileDocument alone fills it.
    CMouseProfiledata fromText;
    EXPECT_EQ(fromText.LoadProfileDocument(CJsonFile::ParseText(c.text).value), c.hasSection);
    EXPECT_EQ(fromText.Section().isNull(), !c.hasSection);
    // Loading from text must leave the file written above unchanged.
    EXPECT_EQ(readText(dir / "p.Json"), c.text);
    if (c.hasSection) {
      ASSERT_TRUE(data.LoadProfile(dir / "p.Json").ok);
      // When both paths succeed, they give the same section and the same light info.
      EXPECT_EQ(fromText.Section(), data.Section());
      EXPECT_EQ(fromText.GetLightInfo(), data.GetLightInfo());
    }
  }
}

TEST_F(ProfileDataTest, ParsedDocumentLeavesNothingOfThePreviousSection) {
  ASSERT_TRUE(data.LoadProfileDocument(parse(R"({"Device": [{"LightInfo": {"SelectItem": 3}}]})")));
  EXPECT_EQ(data.GetLightInfo().mode, 3);
  // An empty Device array fails and clears the section, so the light mode falls back to 0.
  EXPECT_FALSE(data.LoadProfileDocument(parse(R"({"Device": []})")));
  EXPECT_TRUE(data.Section().isNull());
  EXPECT_EQ(data.GetLightInfo().mode, 0);
}

}  // namespace
}  // namespace zr::profiles

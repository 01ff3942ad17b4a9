/*
 * Tests the readers of lighting files in a device folder. They cover the built-in mode table, the
 * list of custom effects with their step files, and the audio-light file whose user copy is made
 * from a default. Bad members read as default values, and effect names that could point outside
 * the folder give no path. An unusable user copy is kept aside before the default replaces it.
 */
#include "core/profiles/lighting_files.h"

#include <gtest/gtest.h>

#include "profiles/temp_folder.h"

namespace zr::profiles {
namespace {

using zr::testing::readText;
using zr::testing::TempFolder;
using zr::testing::writeText;

TEST(LightingFiles, DefaultLightTableOfARow) {
  TempFolder dir;
  // Only row 1 is requested. Its four entries give four modes even where an entry is null or of
  // wrong types, and "visible": 0 reads as false.
  writeText(dir / kDefaultLightFileName, R"({
    "DefaultLightName": [
      [{"LightName": "m0", "visible": true, "value": 1}],
      [{"LightName": "k0", "visible": true, "value": 5},
       {"LightName": "k1", "visible": 0, "value": 300},
       null,
       {"LightName": 7, "visible": "yes"}]],
    "AreaLightName": [[], [{"LightName": "all"}, {"LightName": "logo"}]]})");
  const auto table = loadDefaultLight(dir / kDefaultLightFileName, 1);
  ASSERT_EQ(table.modes.size(), 4u);
  EXPECT_EQ(table.modes[0], (BuiltInLightMode{"k0", true, 5}));
  EXPECT_EQ(table.modes[1], (BuiltInLightMode{"k1", false, 300}));
  EXPECT_EQ(table.modes[2], BuiltInLightMode{});
  EXPECT_EQ(table.modes[3], BuiltInLightMode{});  // wrong types read as absent
  // effectCodes keeps only the low byte, so 300 becomes 44.
  EXPECT_EQ(table.effectCodes(), (std::vector<std::uint8_t>{5, 300 & 0xFF, 0, 0}));
  EXPECT_EQ(table.areaNames, (std::vector<std::string>{"all", "logo"}));
  // A row past the end and a missing file both give an empty table.
  EXPECT_TRUE(loadDefaultLight(dir / kDefaultLightFileName, 3).modes.empty());
  EXPECT_TRUE(loadDefaultLight(dir / "absent.json", 0).modes.empty());
}

TEST(LightingFiles, CustomEffectsStayInsideTheDeviceFolder) {
  TempFolder dir;
  writeText(dir / kLightConfigFileName, R"({"LightInfo": [[
      {"LightName": "Rain", "Guid": "abc"}, {"LightName": "Up", "Guid": "../abc"},
      {"LightName": "Empty", "Guid": ""}]]})");
  writeText(dir / "abc.light", R"({"LEDEffectList": [{"LEDREGMode": 2, "Time": 50}]})");
  // loadCustomEffects lists entries as written, unsafe Guids included; they are refused only when
  // customEffectPath is asked for a path.
  const auto entries = loadCustomEffects(dir / kLightConfigFileName, 0);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], (CustomEffectEntry{"Rain", "abc"}));
  EXPECT_EQ(customEffectPath(dir.path(), "abc"), dir.path() / "abc.light");
  // Parent steps, an empty name, an absolute path, a backslash and ".." all give no path.
  for (const char* guid : {"../abc", "", "/abc", "a\\b", ".."}) {
    EXPECT_FALSE(customEffectPath(dir.path(), guid)) << guid;
  }
  const auto steps = loadCustomEffect(dir.path(), "abc");
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].mode, 2);
  EXPECT_EQ(steps[0].time, 50);
  EXPECT_EQ(steps[0].cycles, 0);  // no "Cyle"
}

constexpr const char* kAudioDefault = R"({"Device": {"AudioLightInfo": {
    "nAudioStyle": 1, "nStyleName1": "Fire", "nStyleName2": "Ice", "nStyleName3": "Forest",
    "nStyleName4": "Rainbow", "nStyleR0": 255, "nStyleG0": 64, "nStyleB0": 0,
    "nStyleR1": 0, "nStyleG1": 128, "nStyleB1": 255}}})";

TEST(LightingFiles, AudioFileUserCopyIsMadeFromTheDefault) {
  TempFolder dir;
  writeText(dir / "default.json", kAudioDefault);
  // When the user file is missing, Load copies the default into it, so both then read the same.
  AudioLightFile audio(dir / kAudioFileName, dir / "default.json");
  ASSERT_TRUE(audio.Load());
  EXPECT_EQ(CJsonFile().Read(dir / kAudioFileName), CJsonFile().Read(dir / "default.json"));
  EXPECT_EQ(audio.SelectedStyle(), 1);
  EXPECT_EQ(audio.Styles()[0], (AudioStyle{"Fire", 255, 64, 0}));
  // The default has colours only for styles 0 and 1, so Rainbow reads as zeros.
  EXPECT_EQ(audio.Styles()[3], (AudioStyle{"Rainbow", 0, 0, 0}));

  audio.SetSelectedStyle(3);
  audio.SetStyle(3, {"Night", 1, 2, 3});
  ASSERT_TRUE(audio.Save());
  AudioLightFile again(dir / kAudioFileName, dir / "default.json");
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.SelectedStyle(), 3);
  EXPECT_EQ(again.Styles()[3], (AudioStyle{"Night", 1, 2, 3}));
  EXPECT_EQ(again.Styles()[0].name, "Fire");

  // Reset copies the default back over the user file, which also undoes the selected style.
  ASSERT_TRUE(again.Reset());
  EXPECT_EQ(again.SelectedStyle(), 1);
  EXPECT_EQ(CJsonFile().Read(dir / kAudioFileName), CJsonFile().Read(dir / "default.json"));
}

TEST(LightingFiles, UnusableAudioUserCopyIsKept) {
  // One text does not parse, and one has a Device that is not an object. Both are kept aside, and
  // the styles then come from the default.
  for (const char* broken : {"{\"Device\": ", "{\"Device\": 3}"}) {
    TempFolder dir;
    writeText(dir / "default.json", kAudioDefault);
    writeText(dir / kAudioFileName, broken);
    AudioLightFile audio(dir / kAudioFileName, dir / "default.json");
    const auto loaded = audio.Load();
    ASSERT_TRUE(loaded) << loaded.error;
    ASSERT_TRUE(loaded.keptCorrupt) << broken;
    EXPECT_EQ(readText(*loaded.keptCorrupt), broken);
    EXPECT_EQ(audio.Styles()[1].name, "Ice");
  }
  TempFolder dir;
  // With neither the user file nor the default present, Load fails and writes nothing.
  AudioLightFile orphan(dir / kAudioFileName, dir / "absent.json");
  const auto loaded = orphan.Load();
  EXPECT_FALSE(loaded);
  EXPECT_FALSE(std::filesystem::exists(dir / kAudioFileName));
}

}  // namespace
}  // namespace zr::profiles

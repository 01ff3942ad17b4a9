#pragma once
// The lighting data files beside the profiles.
//
//   "default_light.json" (program data)   built-in light modes and lighting areas per device
//                                         row: loadDefaultLight(file, row)
//   "brimo_light.config" (device folder)  the user's custom effects per row (name, "Guid"):
//                                         loadCustomEffects(file, row)
//   "<Guid>.light"       (device folder)  the steps of one custom effect:
//                                         customEffectPath(folder, guid), loadCustomEffect(...)
//                                         A "Guid" that is empty or could leave the folder
//                                         names no file.
//   "AudioFile.json"     (user data root, default copy in program data)
//                                         the four audio-reactive lighting styles: AudioLightFile
//
// Where they are:
//   defaultLightFilePath()        DefaultData/default_light.json
//   lightConfigPath(folder)       <user device folder>/brimo_light.config
//   userAudioFilePath()           <user data root>/AudioFile.json
//   defaultAudioFilePath()        DefaultData/AudioFile.json
//
// Rows are those of lightingRow(): 0 mouse, 1 keyboard, 2 mouse pad, 3 headset. Readers never
// throw and treat missing or malformed parts as absent.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "core/profiles/json_file.h"
#include "core/profiles/records.h"

namespace zr::profiles {

inline constexpr const char* kDefaultLightFileName = "default_light.json";
inline constexpr const char* kLightConfigFileName = "brimo_light.config";
inline constexpr const char* kLightEffectExtension = ".light";
inline constexpr const char* kAudioFileName = "AudioFile.json";

std::optional<fs::path> defaultLightFilePath();
fs::path lightConfigPath(const fs::path& deviceFolder);
fs::path userAudioFilePath();
std::optional<fs::path> defaultAudioFilePath();

struct BuiltInLightMode {
  std::string nameId;  // "LightName"
  bool visible = false;
  int value = 0;  // the device's code for the mode
  bool operator==(const BuiltInLightMode&) const = default;
};

struct DefaultLightTable {
  std::vector<BuiltInLightMode> modes;  // "DefaultLightName"[row]
  std::vector<std::string> areaNames;   // "AreaLightName"[row][i]["LightName"]
  // Light mode number i is sent to the device as effectCodes()[i].
  std::vector<std::uint8_t> effectCodes() const;
};
DefaultLightTable parseDefaultLight(const Json::Value& document, std::size_t row);
DefaultLightTable loadDefaultLight(const fs::path& file, std::size_t row);

struct CustomEffectEntry {
  std::string name;  // "LightName"
  std::string guid;  // "Guid"
  bool operator==(const CustomEffectEntry&) const = default;
};
std::vector<CustomEffectEntry> parseCustomEffects(const Json::Value& document, std::size_t row);
std::vector<CustomEffectEntry> loadCustomEffects(const fs::path& configFile, std::size_t row);

std::optional<fs::path> customEffectPath(const fs::path& deviceFolder, std::string_view guid);
std::vector<LightEffectStep> loadCustomEffect(const fs::path& deviceFolder, std::string_view guid);

struct AudioStyle {
  std::string name;  // "nStyleName1" ... "nStyleName4"
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const AudioStyle&) const = default;
};

// "AudioFile.json": {"Device": {"AudioLightInfo": {"nAudioStyle", "nStyleName1".."4",
// "nStyleR0".."nStyleB3"}}}. The user copy is made from the default copy when it is missing or
// unusable (an unusable one is kept aside, never overwritten).
class AudioLightFile {
 public:
  static constexpr std::size_t kStyles = 4;

  AudioLightFile(fs::path userFile, fs::path defaultFile)
      : userFile_(std::move(userFile)), defaultFile_(std::move(defaultFile)) {}

  struct Result {
    bool ok = false;
    std::string error;
    std::optional<fs::path> keptCorrupt;
    explicit operator bool() const { return ok; }
  };

  Result Load();
  Result Save();
  // Replaces the user copy with the default copy and loads it.
  Result Reset();

  int SelectedStyle() const;
  void SetSelectedStyle(int style);
  std::array<AudioStyle, kStyles> Styles() const;
  void SetStyle(std::size_t index, const AudioStyle& style);
  const Json::Value& Working() const { return working_; }

 private:
  Result CopyDefault();

  fs::path userFile_;
  fs::path defaultFile_;
  CJsonFile jsonFile_;
  Json::Value userDocument_{Json::objectValue};
  Json::Value working_{Json::objectValue};  // the "Device" object
};

}  // namespace zr::profiles

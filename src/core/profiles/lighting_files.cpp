/*
 * Builds the paths of the lighting files and reads them. Free functions parse the default light
 * table and the custom effect list for one device row; AudioLightFile keeps the audio-reactive
 * styles. AudioLightFile holds two JSON values: userDocument_, the whole user file as last read or
 * written, and working_, its "Device" object, which the style accessors edit. Save merges working_
 * back into userDocument_. Load or Reset must succeed before the accessors see file data, since
 * both members start as empty objects.
 */
#include "core/profiles/lighting_files.h"

#include <algorithm>

#include "core/profiles/data_folders.h"
#include "core/profiles/json_access.h"
#include "core/profiles/light_effect.h"

namespace zr::profiles {

std::optional<fs::path> defaultLightFilePath() {
  auto folder = programDataFolder();
  // Without a program data folder there is no default file to name, so callers get nullopt rather
  // than a relative path.
  return folder ? std::optional<fs::path>(*folder / kDefaultLightFileName) : std::nullopt;
}

fs::path lightConfigPath(const fs::path& deviceFolder) {
  return deviceFolder / kLightConfigFileName;
}

fs::path userAudioFilePath() {
  return userDataRoot() / kAudioFileName;
}

std::optional<fs::path> defaultAudioFilePath() {
  auto folder = programDataFolder();
  return folder ? std::optional<fs::path>(*folder / kAudioFileName) : std::nullopt;
}

std::vector<std::uint8_t> DefaultLightTable::effectCodes() const {
  std::vector<std::uint8_t> codes;
  codes.reserve(modes.size());
  for (const auto& mode : modes) {
    // Each mode's device code is narrowed to a byte, so a value of 256 would become 0.
    codes.push_back(static_cast<std::uint8_t>(mode.value));
  }
  return codes;
}

DefaultLightTable parseDefaultLight(const Json::Value& document, std::size_t row) {
  DefaultLightTable table;
  // The same row number indexes both "DefaultLightName" and "AreaLightName"; a missing row leaves
  // that list empty.
  const Json::Value* modes = json::at(json::find(document, "DefaultLightName"), row);
  for (std::size_t i = 0; i < std::min(json::arraySize(modes), json::kMaxWriteIndex); ++i) {
    const Json::Value* mode = json::at(modes, i);
    table.modes.push_back({json::stringOr(mode, "LightName"), json::boolOr(mode, "visible"),
                           static_cast<int>(json::intOr(mode, "value"))});
  }
  const Json::Value* areas = json::at(json::find(document, "AreaLightName"), row);
  for (std::size_t i = 0; i < std::min(json::arraySize(areas), json::kMaxWriteIndex); ++i) {
    table.areaNames.push_back(json::stringOr(json::at(areas, i), "LightName"));
  }
  return table;
}

DefaultLightTable loadDefaultLight(const fs::path& file, std::size_t row) {
  return parseDefaultLight(CJsonFile().Read(file), row);
}

std::vector<CustomEffectEntry> parseCustomEffects(const Json::Value& document, std::size_t row) {
  std::vector<CustomEffectEntry> entries;
  const Json::Value* effects = json::at(json::find(document, "LightInfo"), row);
  for (std::size_t i = 0; i < std::min(json::arraySize(effects), json::kMaxWriteIndex); ++i) {
    const Json::Value* effect = json::at(effects, i);
    entries.push_back({json::stringOr(effect, "LightName"), json::stringOr(effect, "Guid")});
  }
  return entries;
}

std::vector<CustomEffectEntry> loadCustomEffects(const fs::path& configFile, std::size_t row) {
  return parseCustomEffects(CJsonFile().Read(configFile), row);
}

std::optional<fs::path> customEffectPath(const fs::path& deviceFolder, std::string_view guid) {
  // A Guid becomes a file name only when isSafeFileId accepts it, so an empty Guid or one that
  // could leave deviceFolder names no file.
  if (!isSafeFileId(guid)) {
    return std::nullopt;
  }
  return deviceFolder / (std::string(guid) + kLightEffectExtension);
}

std::vector<LightEffectStep> loadCustomEffect(const fs::path& deviceFolder, std::string_view guid) {
  const auto path = customEffectPath(deviceFolder, guid);
  if (!path) {
    // An unusable Guid gives no steps without touching the disk.
    return {};
  }
  return parseLightEffect(CJsonFile().Read(*path));
}

// ---- AudioLightFile ----

namespace {

std::string styleKey(const char* prefix, std::size_t index) {
  return prefix + std::to_string(index);
}

}  // namespace

AudioLightFile::Result AudioLightFile::CopyDefault() {
  Result result;
  const ReadResult defaults = jsonFile_.ReadChecked(defaultFile_);
  // The default copy must parse and hold a "Device" object; anything else fails before the user
  // file is touched.
  if (!defaults.ok() || !json::isObject(json::find(defaults.value, "Device"))) {
    result.error = "the default audio lighting file " + defaultFile_.string() + " cannot be used" +
                   (defaults.error.empty() ? "" : ": " + defaults.error);
    return result;
  }
  WriteResult written = jsonFile_.Write(userFile_, defaults.value);
  // keptCorrupt is passed on even when the write fails, so the caller still learns where a
  // previous user file went.
  result.keptCorrupt = std::move(written.keptCorrupt);
  if (!written) {
    result.error = written.error;
    return result;
  }
  // The in-memory documents change only after the write succeeded; a failed copy leaves the
  // previous state in place.
  userDocument_ = defaults.value;
  working_ = *json::find(defaults.value, "Device");
  result.ok = true;
  return result;
}

AudioLightFile::Result AudioLightFile::Load() {
  const ReadResult user = jsonFile_.ReadChecked(userFile_);
  if (user.ok() && json::isObject(json::find(user.value, "Device"))) {
    userDocument_ = user.value;
    working_ = *json::find(user.value, "Device");
    Result result;
    result.ok = true;
    return result;
  }
  if (user.ioFailed()) {
    // Unknown content: neither replaced by the default copy nor kept aside.
    Result result;
    result.error = "cannot read " + userFile_.string() + " (" + user.error + ")";
    return result;
  }
  // Reaching here with ok() means the JSON parsed but had no "Device" object. Write keeps only
  // unparseable files aside, so this file would be overwritten unless it is kept aside first.
  if (user.ok()) {
    // Valid JSON without the expected object: keep it before the default copy replaces it.
    Result result;
    std::string error;
    auto kept = keepCorruptFile(userFile_, &error);
    if (!kept) {
      result.error = "cannot keep " + userFile_.string() + " aside: " + error;
      return result;
    }
    Result copied = CopyDefault();
    copied.keptCorrupt = std::move(kept);
    return copied;
  }
  // Missing, empty, too large, unparseable and non-regular files end here; CJsonFile::Write keeps
  // an unparseable previous file aside by itself.
  return CopyDefault();
}

AudioLightFile::Result AudioLightFile::Reset() {
  return CopyDefault();
}

AudioLightFile::Result AudioLightFile::Save() {
  // Starting from the last known document keeps any top-level members beside "Device"; a
  // non-object document is replaced by an empty object.
  Json::Value document = userDocument_.isObject() ? userDocument_ : Json::Value(Json::objectValue);
  document["Device"] = working_;
  WriteResult written = jsonFile_.Write(userFile_, document);
  Result result;
  result.ok = written.ok;
  result.error = written.error;
  result.keptCorrupt = std::move(written.keptCorrupt);
  if (written) {
    // On failure userDocument_ keeps its old content, so a later Save repeats the same merge.
    userDocument_ = std::move(document);
  }
  return result;
}

int AudioLightFile::SelectedStyle() const {
  return static_cast<int>(json::intOr(json::find(working_, "AudioLightInfo"), "nAudioStyle"));
}

void AudioLightFile::SetSelectedStyle(int style) {
  json::objectAt(working_, "AudioLightInfo")["nAudioStyle"] = style;
}

std::array<AudioStyle, AudioLightFile::kStyles> AudioLightFile::Styles() const {
  std::array<AudioStyle, kStyles> styles;
  const Json::Value* info = json::find(working_, "AudioLightInfo");
  for (std::size_t i = 0; i < kStyles; ++i) {
    // Name keys count from 1 and colour keys from 0: style i = 0 uses "nStyleName1" with
    // "nStyleR0", "nStyleG0" and "nStyleB0".
    styles[i].name = json::stringOr(info, styleKey("nStyleName", i + 1));
    styles[i].red = static_cast<std::uint8_t>(json::intOr(info, styleKey("nStyleR", i)));
    styles[i].green = static_cast<std::uint8_t>(json::intOr(info, styleKey("nStyleG", i)));
    styles[i].blue = static_cast<std::uint8_t>(json::intOr(info, styleKey("nStyleB", i)));
  }
  return styles;
}

void AudioLightFile::SetStyle(std::size_t index, const AudioStyle& style) {
  // An index past the fourth style is ignored without any report.
  if (index >= kStyles) {
    return;
  }
  Json::Value& info = json::objectAt(working_, "AudioLightInfo");
  info[styleKey("nStyleName", index + 1)] = style.name;
  info[styleKey("nStyleR", index)] = style.red;
  info[styleKey("nStyleG", index)] = style.green;
  info[styleKey("nStyleB", index)] = style.blue;
}

}  // namespace zr::profiles

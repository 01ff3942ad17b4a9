#pragma once
// Profile data: one device's current profile document in memory, the files it comes from, and
// the packed records built from it.
//
// A profile file is {"profilename", "profileUUID", "Device": [section, ...]}; a device uses
// "Device"[deviceIndex] (0 for every model) as its section. Any other top-level key and any
// other "Device" element is kept when the file is saved.
//
// CBasicProfiledata (used as is by the mouse pad):
//   SetDefaultPath / SetProfilePath / SetLightConfigPath / SetDeviceIndex / SetLightConfigRow
//   LoadProfile(path)         loads "Device"[index]; a missing or sectionless file is built from
//                             the default profile and written (other keys kept), with the name
//                             and identifier of its entry in "ProfileList.ini". Every cached
//                             record is reset first, so nothing of the previous profile leaks.
//                             An unreadable file is kept as "<name>.corrupt-<time>".
//   SaveProfile()             writes the section into the profile file
//   SaveSection(value, path)  writes value as "Device"[index] of the file at path
//   LoadOtherProfile / GetOtherKeyList / SetOtherKeyList / SaveOtherProfile
//                             the same for another profile (macro repair)
//   GetLightInfo / SetLightInfo          LightInfoRecord (brightness and speed clamped to 0-4)
//   GetAudioLightInfo / SetAudioLightInfo AudioLightRecord
//   GetLightList                          "LightList" entries
//   GetCustomEffect                       steps of the custom effect chosen by "SelectItem",
//                                         read from the user device folder only
//   GetKeyList / SetKeyList               KeyAssignmentRecord per "KeyList" element
// CKeyboardProfiledata adds "SystemStages" words and the custom per-key colours.
// CMouseProfiledata adds DPI stages, the active stage, the system words with the report rate,
// and the lift-off correction list.
// CRi6533Profiledata adds the headset's audio settings, equaliser presets and custom
// equalisers with their names.
//
// Setters change the section only; SaveProfile writes it. Nothing here throws.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "core/profiles/json_file.h"
#include "core/profiles/records.h"

namespace zr::profiles {

struct ProfileLoadResult {
  bool ok = false;                  // a section is loaded
  bool createdFromDefault = false;  // the file was missing its section and was rebuilt
  std::optional<fs::path> keptCorrupt;
  std::string error;       // why there is no section, or why the rebuilt file was not written
  bool ioError = false;    // the file could not be read (left alone; try again later)
  bool entryGone = false;  // the profile list no longer names it (deleted elsewhere)

  explicit operator bool() const { return ok; }
};

// KeyAssignmentRecord list of a section's "KeyList" (empty when absent), and the reverse:
// stores each record's current code as "KeyList"[i]["Assignment"].
KeyList readKeyList(const Json::Value& section);
void writeKeyList(Json::Value& section, const KeyList& keys);

class CBasicProfiledata {
 public:
  CBasicProfiledata() = default;
  explicit CBasicProfiledata(fs::path defaultPath) : defaultPath_(std::move(defaultPath)) {}
  virtual ~CBasicProfiledata() = default;
  CBasicProfiledata(const CBasicProfiledata&) = default;
  CBasicProfiledata& operator=(const CBasicProfiledata&) = default;

  virtual WriteResult SaveProfile();
  virtual WriteResult SaveSection(const Json::Value& value, const fs::path& path);
  virtual WriteResult SaveOtherProfile(const fs::path& path);
  virtual WriteResult WriteFile(const Json::Value& value, const fs::path& path);

  void SetProfilePath(const fs::path& path);  // empty is ignored
  const fs::path& GetProfilePath() const { return profilePath_; }
  void SetDefaultPath(const fs::path& path);  // empty is ignored
  const fs::path& GetDefaultPath() const { return defaultPath_; }
  void SetLightConfigPath(const fs::path& path) { lightConfigPath_ = path; }
  const fs::path& GetLightConfigPath() const { return lightConfigPath_; }
  void SetDeviceIndex(int index) { deviceIndex_ = index < 0 ? 0 : static_cast<std::size_t>(index); }
  std::size_t GetDeviceIndex() const { return deviceIndex_; }
  // Row of "LightInfo" in the light configuration file that lists this device's custom
  // effects (0 mouse, 1 keyboard, 2 mouse pad, 3 headset); 0 until set.
  void SetLightConfigRow(int row) { lightConfigRow_ = row < 0 ? 0 : static_cast<std::size_t>(row); }

  ProfileLoadResult LoadProfile(const fs::path& path);
  // Takes this device's section of a parsed profile document into Section(), as LoadProfile
  // does with a file's content (caches reset), but never rebuilds from the default profile
  // and writes nothing. False, with Section() null, when the document holds no such section.
  bool LoadProfileDocument(const Json::Value& document);
  ProfileLoadResult LoadOtherProfile(const fs::path& path);
  const Json::Value& LoadLightConfig(const fs::path& path);

  const Json::Value& Section() const { return section_; }
  Json::Value& MutableSection() { return section_; }
  const Json::Value& OtherSection() const { return otherSection_; }

  LightInfoRecord GetLightInfo();
  void SetLightInfo(const LightInfoRecord& record);
  void SetLightInfo(const std::array<std::uint32_t, 4>& words) {
    SetLightInfo(LightInfoRecord::fromWords(words));
  }
  AudioLightRecord GetAudioLightInfo();
  void SetAudioLightInfo(const AudioLightRecord& record);
  void SetAudioLightInfo(const std::array<std::uint32_t, 3>& words) {
    SetAudioLightInfo(AudioLightRecord::fromWords(words));
  }
  std::vector<LightListEntry> GetLightList();
  std::vector<LightEffectStep> GetCustomEffect();
  // Path of the effect file the current light mode refers to, when there is a safe one.
  std::optional<fs::path> CustomEffectPath();

  KeyList GetKeyList();
  void SetKeyList(const KeyList& keys);
  KeyList GetOtherKeyList();
  void SetOtherKeyList(const KeyList& keys);

 protected:
  // Called at the start of every LoadProfile; derived classes reset their own caches too.
  virtual void ResetCaches();

  CJsonFile jsonFile_;

 private:
  ProfileLoadResult LoadInto(const fs::path& path, Json::Value& target);
  // "Device"[deviceIndex] of a profile document when it is an object, else null.
  const Json::Value* StoredSection(const Json::Value& document) const;
  // Writes value as "Device"[index] of the file at path, whose contents were read as read; a
  // file of valid JSON that is no object is kept aside first, and a copy is kept of a file
  // whose rewrite would lose something the reading ignored (WriteResult::keptCorrupt).
  // rebuilt: the section comes from the default profile, so the file also gets the name and
  // identifier of its list entry when it lacks them.
  WriteResult StoreSection(const Json::Value& value, const fs::path& path, const ReadResult& read,
                           bool rebuilt);

  fs::path profilePath_;
  fs::path defaultPath_;
  LightInfoRecord lightInfo_;
  AudioLightRecord audioLight_;
  std::vector<LightListEntry> lightList_;
  Json::Value section_;
  Json::Value otherSection_;
  fs::path lightConfigPath_;
  std::vector<LightEffectStep> customEffect_;
  Json::Value lightConfig_;
  KeyList keyList_;
  KeyList otherKeyList_;
  std::size_t deviceIndex_ = 0;
  std::size_t lightConfigRow_ = 0;
};

class CKeyboardProfiledata : public CBasicProfiledata {
 public:
  using CBasicProfiledata::CBasicProfiledata;

  SystemWords GetSystemStages();
  void SetSystemStages(const SystemWords& words);
  int GetCustomLightGroup();
  void SetCustomLightGroup(int group);
  // The colours of custom group `group` for `count` LEDs; missing entries are written into the
  // section as zero colours (so the group exists afterwards) and returned as zeros.
  std::vector<CustomLightColor> GetCustomLightColors(std::size_t group, std::size_t count);
  void SetCustomLightColors(std::size_t group, const std::vector<CustomLightColor>& colors);

 protected:
  void ResetCaches() override;

 private:
  SystemWords systemWords_;
  int customGroup_ = 0;
  std::vector<CustomLightColor> customColors_;
};

class CMouseProfiledata : public CBasicProfiledata {
 public:
  using CBasicProfiledata::CBasicProfiledata;

  // The stages of the loaded profile (never stages of a previously loaded one).
  std::vector<DpiStage> GetDpiStages();
  void SetDpiStages(const std::vector<DpiStage>& stages);
  int GetActiveStage() const { return activeStage_; }
  void SetActiveStage(int stage);
  SystemWords GetSystemStages();
  void SetSystemStages(const SystemWords& words);
  std::vector<CorrectionEntry> GetCorrectList();
  // Makes entry index of "CorrectInfo" the chosen one ("CorrectSelect" 1, every other 0). False
  // (nothing changed) when the profile has no such entry.
  bool SetCorrectSelect(std::size_t index);

 protected:
  void ResetCaches() override;

 private:
  std::vector<DpiStage> dpiStages_;
  int activeStage_ = 0;
  SystemWords systemWords_;
  std::vector<CorrectionEntry> correctList_;
};

class CRi6533Profiledata : public CBasicProfiledata {
 public:
  using CBasicProfiledata::CBasicProfiledata;

  HeadsetAudioSettings GetAudioSettings();
  void SetAudioSettings(const HeadsetAudioSettings& settings);
  HeadsetMicProcessing GetMicProcessing();
  // Each writes its own key only (the other stays as the file has it, absent included).
  void SetNoiseSuppression(bool on);
  void SetEchoCancellation(bool on);
  // Ten band levels of preset t (0 and above 13 read preset 1); empty for 13 (custom).
  std::vector<int> GetEqPreset(int presetNumber);
  void SetEqPreset(int presetNumber, const std::vector<int>& bands);
  std::vector<std::string> GetCustomEqNames();
  void SetCustomEqNames(const std::vector<std::string>& names);
  std::vector<int> GetCustomEq(std::size_t index);
  void SetCustomEq(std::size_t index, const std::vector<int>& bands);

 protected:
  void ResetCaches() override;

 private:
  HeadsetAudioSettings audio_;
};

}  // namespace zr::profiles

/*
 * Maps one device's section of a profile file onto the record types the device code uses.
 * CBasicProfiledata reads the object at "Device"[deviceIndex_] into section_ (and, for a second
 * file, into otherSection_). Getters convert parts of that section into records and cache the
 * result, and setters write records back into it. SaveProfile merges the section into the file
 * under the folder lock, and a missing or unusable section is rebuilt from the default profile and
 * written out. CKeyboardProfiledata, CMouseProfiledata and CRi6533Profiledata add device-specific
 * parts and extend ResetCaches with their own caches.
 */
#include "core/profiles/profile_data.h"

#include <algorithm>
#include <optional>

#include "core/profiles/data_folders.h"
#include "core/profiles/folder_lock.h"
#include "core/profiles/json_access.h"
#include "core/profiles/light_effect.h"
#include "core/profiles/lighting_files.h"
#include "core/profiles/profile_list.h"
#include "core/util/log.h"

namespace zr::profiles {

namespace {

fs::path folderOf(const fs::path& path) {
  // A bare file name is treated as lying in the current folder, so the lock and the list lookup
  // use ".".
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// Checked under the folder lock before a profile file is written: a profile whose list entry
// another program (zrctl, a second window) removed is not created again, or the next load of
// the list would adopt it as a new, nameless profile. An unreadable list (an I/O error) stops
// the write too; a missing or unusable list does not, since loading the folder rebuilds it from
// the profile files.
std::optional<std::string> entryRefusal(const fs::path& path, bool* entryGone, bool* ioError) {
  // The entry is looked up by the file name without its extension: "x/abc.json" checks "abc" in
  // the list of folder "x".
  switch (profileEntryState(folderOf(path), path.stem().string())) {
    case EntryState::Listed:
    case EntryState::NoList:
      return std::nullopt;
    case EntryState::Gone:
      *entryGone = true;
      return "the profile " + path.filename().string() +
             " was deleted or replaced by another program; it was not written again";
    case EntryState::Unreadable:
      *ioError = true;
      return "cannot read the profile list beside " + path.string() + "; nothing was written";
  }
  // Reached only for a value outside the enumerators, which is let through like Listed.
  return std::nullopt;
}

// A profile file made from the default profile carries the name and identifier its list
// entry gives it; without them an export of it could not be imported again.
void addIdentity(Json::Value& document, const fs::path& path) {
  // The identity comes from the file name and is used only when isSafeFileId accepts it.
  const std::string uuid = path.stem().string();
  if (!isSafeFileId(uuid)) {
    return;
  }
  // Existing identities are never overwritten: only an empty "profileUUID" or a blank
  // "profilename" is filled.
  if (json::stringOr(document, "profileUUID").empty()) {
    document["profileUUID"] = uuid;
  }
  if (isBlankName(json::stringOr(document, "profilename"))) {
    // The name comes from the list entry when there is one, else from the identifier itself, so a
    // rebuilt "abc.json" with no entry is named "abc".
    document["profilename"] = profileNameInList(folderOf(path), uuid).value_or(uuid);
  }
}

std::uint8_t byteOf(const Json::Value* object, std::string_view key) {
  // Keeps the low 8 bits of the stored integer: 300 reads as 44, and -1 as 255.
  return static_cast<std::uint8_t>(json::intOr(object, key));
}

std::uint8_t flagOf(const Json::Value* object, std::string_view key) {
  // A value that boolOr reads as true becomes 1 and anything else 0, so flags stay in 0..1.
  return json::boolOr(object, key) ? 1 : 0;
}

std::uint16_t halfOf(const Json::Value* object, std::string_view key) {
  // Keeps the low 16 bits: 70000 reads as 4464.
  return static_cast<std::uint16_t>(json::intOr(object, key));
}

std::uint8_t lightLevel(std::int64_t value) {
  // Brightness and speed are clamped, not wrapped: -5 gives 0, and anything above kLightLevelMax
  // gives kLightLevelMax.
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, kLightLevelMax));
}

std::uint32_t code24(const Json::Value* object, std::string_view key) {
  // Assignments are 24-bit codes, and higher bits are dropped: 0x1234567 reads as 0x234567.
  return static_cast<std::uint32_t>(json::intOr(object, key)) & 0xFFFFFFu;
}

// Makes *slot an object (replacing a value of another type) and returns it.
Json::Value& asObject(Json::Value* slot) {
  // The members of an existing object are kept; only a value of another type (null, number, array)
  // is discarded.
  if (!slot->isObject()) {
    *slot = Json::Value(Json::objectValue);
  }
  return *slot;
}

Json::Value& asArray(Json::Value* slot) {
  // Same rule for arrays: an existing array keeps its elements.
  if (!slot->isArray()) {
    *slot = Json::Value(Json::arrayValue);
  }
  return *slot;
}

}  // namespace

KeyList readKeyList(const Json::Value& section) {
  KeyList keys;
  const Json::Value* list = json::find(section, "KeyList");
  // Elements past json::kMaxWriteIndex are ignored.
  const std::size_t count = std::min(json::arraySize(list), json::kMaxWriteIndex);
  keys.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Json::Value* element = json::at(list, i);
    // A key's number is its array position, narrowed to 16 bits.
    keys.push_back(KeyAssignmentRecord::make(static_cast<std::uint16_t>(i),
                                             code24(element, "Assignment"),
                                             code24(element, "DefaultAssignment")));
  }
  return keys;
}

void writeKeyList(Json::Value& section, const KeyList& keys) {
  Json::Value& list = json::arrayAt(section, "KeyList");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Elements are updated in place, so "DefaultAssignment" and any other members survive. A
    // nullptr from elementAt ends the loop and leaves the later keys unwritten.
    Json::Value* element = json::elementAt(list, i);
    if (element == nullptr) {
      break;
    }
    asObject(element)["Assignment"] = static_cast<Json::Int>(keys[i].currentCode());
  }
}

// ---- CBasicProfiledata: files ----

void CBasicProfiledata::SetProfilePath(const fs::path& path) {
  // An empty path is ignored and the previous path is kept.
  if (!path.empty()) {
    profilePath_ = path;
  }
}

void CBasicProfiledata::SetDefaultPath(const fs::path& path) {
  if (!path.empty()) {
    defaultPath_ = path;
  }
}

void CBasicProfiledata::ResetCaches() {
  // Every cache goes back to its default, so getters that fall back on a cache return defaults
  // instead of the previous profile's values.
  lightInfo_ = {};
  audioLight_ = {};
  lightList_.clear();
  customEffect_.clear();
  keyList_.clear();
  lightConfig_ = Json::Value();
}

ProfileLoadResult CBasicProfiledata::LoadProfile(const fs::path& path) {
  ResetCaches();
  ProfileLoadResult result = LoadInto(path, section_);
  // The light config is reloaded even when the profile load failed.
  if (!lightConfigPath_.empty()) {
    LoadLightConfig(lightConfigPath_);
  }
  return result;
}

bool CBasicProfiledata::LoadProfileDocument(const Json::Value& document) {
  ResetCaches();
  // Unlike LoadProfile, nothing is read or written and no rebuild from the default takes place; a
  // false result leaves section_ null.
  const Json::Value* stored = StoredSection(document);
  section_ = stored != nullptr ? *stored : Json::Value();
  return stored != nullptr;
}

const Json::Value* CBasicProfiledata::StoredSection(const Json::Value& document) const {
  if (!document.isObject()) {
    return nullptr;
  }
  // A section is the object at "Device"[deviceIndex_]; any other type there counts as no section.
  const Json::Value* stored = json::at(json::find(document, "Device"), deviceIndex_);
  return json::isObject(stored) ? stored : nullptr;
}

ProfileLoadResult CBasicProfiledata::LoadOtherProfile(const fs::path& path) {
  // Only the other key list's cache is cleared; the main profile's caches stay as they are.
  otherKeyList_.clear();
  return LoadInto(path, otherSection_);
}

ProfileLoadResult CBasicProfiledata::LoadInto(const fs::path& path, Json::Value& target) {
  ProfileLoadResult result;
  // target is cleared first, so every failure path leaves it null instead of holding the previous
  // profile.
  target = Json::Value();
  // Held from the read to the rebuild's write, as every writer of the folder does.
  FolderLock lock(folderOf(path));
  const ReadResult read = jsonFile_.ReadChecked(path);
  // Only a readable document with an object section is used as it is. Missing, Empty, TooLarge and
  // ParseError files, and documents without the section, fall through to the rebuild below.
  const Json::Value* stored = read.ok() ? StoredSection(read.value) : nullptr;
  if (stored != nullptr) {
    target = *stored;
    result.ok = true;
    return result;
  }
  // A folder or device at the path is reported and left alone; it is neither rebuilt nor kept
  // aside.
  if (read.status == ReadStatus::NotRegular) {
    result.error = path.string() + " is not a regular file";
    return result;
  }
  if (read.ioFailed()) {
    // The file may well be fine: it is neither rebuilt nor kept aside, only reported.
    result.error = "cannot read " + path.string() + " (" + read.error + ")";
    result.ioError = true;
    return result;
  }

  // No usable section: take the default profile's and store it in the file, unless the profile
  // was deleted elsewhere meanwhile (its file is then gone with its entry).
  if (auto refused = entryRefusal(path, &result.entryGone, &result.ioError)) {
    result.error = std::move(*refused);
    return result;
  }
  const ReadResult defaults = jsonFile_.ReadChecked(defaultPath_);
  // defaults is not checked with ok(): a failed read leaves its value null, which yields no
  // fallback object here.
  const Json::Value* fallback = json::at(json::find(defaults.value, "Device"), deviceIndex_);
  if (!json::isObject(fallback)) {
    result.error = "default profile " + defaultPath_.string() + " has no usable section" +
                   (defaults.error.empty() ? "" : " (" + defaults.error + ")");
    // target stays null and result.ok stays false.
    log::warning(result.error);
    return result;
  }
  // From here on the result is ok: the section is usable in memory even if storing it fails, and a
  // failed write only fills error.
  target = *fallback;
  result.ok = true;
  result.createdFromDefault = true;

  // rebuilt is true, so the written file also gets a profileUUID and a profilename.
  WriteResult written = StoreSection(target, path, read, true);
  if (!written) {
    result.error = std::move(written.error);
  }
  // keptCorrupt is reported even when the write failed.
  result.keptCorrupt = std::move(written.keptCorrupt);
  return result;
}

const Json::Value& CBasicProfiledata::LoadLightConfig(const fs::path& path) {
  // Read gives a null value on any failure, which CustomEffectPath treats as no config.
  lightConfig_ = jsonFile_.Read(path);
  return lightConfig_;
}

WriteResult CBasicProfiledata::SaveProfile() {
  return SaveSection(section_, profilePath_);
}

WriteResult CBasicProfiledata::SaveOtherProfile(const fs::path& path) {
  return SaveSection(otherSection_, path);
}

WriteResult CBasicProfiledata::SaveSection(const Json::Value& value, const fs::path& path) {
  WriteResult result;
  // An empty path and a section that is not an object are refused before the lock is taken or any
  // file is touched.
  if (path.empty()) {
    result.error = "no profile file chosen";
    return result;
  }
  if (!value.isObject()) {
    result.error = "no profile loaded; nothing written to " + path.string();
    return result;
  }
  // The lock is held across the list check, the read and the write.
  FolderLock lock(folderOf(path));
  if (auto refused = entryRefusal(path, &result.entryGone, &result.ioError)) {
    result.error = std::move(*refused);
    log::trace(result.error);
    return result;
  }
  // The file is read after the entry check and under the same lock, so the merge works on the file
  // as it is now.
  const ReadResult read = jsonFile_.ReadChecked(path);
  if (read.ioFailed()) {
    // Rewriting from this section alone would drop the rest of a file that may be fine.
    result.error = "cannot read " + path.string() + " (" + read.error + "); nothing was written";
    result.ioError = true;
    return result;
  }
  // When the current file does not read as JSON, the write also adds the identity, as a rebuild
  // does: a missing "abc.json" is created with profileUUID "abc".
  return StoreSection(value, path, read, !read.ok());
}

WriteResult CBasicProfiledata::StoreSection(const Json::Value& value, const fs::path& path,
                                            const ReadResult& read, bool rebuilt) {
  WriteResult result;
  Json::Value document(Json::objectValue);
  // There are three cases. A readable object is merged into. Valid JSON of another type is kept
  // aside and replaced. A missing or unreadable file starts from an empty object, and Write keeps
  // any unparseable old file aside by itself.
  if (read.ok() && read.value.isObject()) {
    document = read.value;
    // RewriteLoses compares the raw text with its parse, so the file is read a second time here to
    // get that text.
    if (CJsonFile::RewriteLoses(jsonFile_.ReadText(path), read.value)) {
      // Members the program does not own (text that is not UTF-8, say), a key given twice or
      // text after the document would not survive the rewrite: the file as it was is kept too.
      std::string error;
      auto kept = keepCopyOfFile(path, &error);
      if (!kept) {
        result.error =
            "cannot keep a copy of " + path.string() + " (" + error + "); nothing was written";
        // Without a copy nothing is written, so the file keeps whatever the rewrite would have
        // lost.
        return result;
      }
      result.keptCorrupt = std::move(kept);
    }
  } else if (read.ok()) {
    // Valid JSON but not a profile: keep it rather than replace it.
    std::string error;
    auto kept = keepCorruptFile(path, &error);
    if (!kept) {
      // If the rename fails, the write stops and the file stays as it was.
      result.error = "cannot keep " + path.string() + " aside: " + error;
      return result;
    }
    result.keptCorrupt = std::move(kept);
  }
  // Only the slot at deviceIndex_ is replaced, and the other elements of "Device" keep their
  // sections. A nullptr slot means the index cannot be written, and nothing is stored.
  Json::Value* slot = json::elementAt(json::arrayAt(document, "Device"), deviceIndex_);
  if (slot == nullptr) {
    result.error = "device index out of range";
    return result;
  }
  *slot = value;
  if (rebuilt) {
    addIdentity(document, path);
  }
  WriteResult written = WriteFile(document, path);
  // Write's own keptCorrupt (an unparseable old file) takes precedence; otherwise the copy or the
  // file kept aside above is reported.
  if (!written.keptCorrupt) {
    written.keptCorrupt = std::move(result.keptCorrupt);
  }
  return written;
}

WriteResult CBasicProfiledata::WriteFile(const Json::Value& value, const fs::path& path) {
  return jsonFile_.Write(path, value);
}

// ---- CBasicProfiledata: lighting ----

LightInfoRecord CBasicProfiledata::GetLightInfo() {
  const Json::Value* info = json::find(section_, "LightInfo");
  // Without a "LightInfo" object the last cached record is returned; ResetCaches sets that record
  // to {} on each load.
  if (!json::isObject(info)) {
    return lightInfo_;
  }
  LightInfoRecord r;
  r.mode = byteOf(info, "SelectItem");
  // Brightness and speed are clamped on read as well as on write, so an out-of-range value in the
  // file reads as the nearest bound.
  r.brightness = lightLevel(json::intOr(info, "Light"));
  r.speed = lightLevel(json::intOr(info, "Speed"));
  r.direction = byteOf(info, "Fx");
  r.multiColor = flagOf(info, "MultiColor");
  r.red = byteOf(info, "Red");
  r.green = byteOf(info, "Green");
  r.blue = byteOf(info, "Blue");
  r.zzccLedMode = byteOf(info, "ZZCCLedMode");
  r.customGroup = byteOf(info, "CustomGroup");
  r.oldLedMode = byteOf(info, "OldLedmode");
  lightInfo_ = r;
  return r;
}

void CBasicProfiledata::SetLightInfo(const LightInfoRecord& record) {
  LightInfoRecord r = record;
  // The values are clamped before caching, so lightInfo_ and the section hold the same values.
  r.brightness = lightLevel(r.brightness);
  r.speed = lightLevel(r.speed);
  lightInfo_ = r;
  // The object is built from the record alone; members of the old "LightInfo" are not copied into
  // it.
  Json::Value info(Json::objectValue);
  info["SelectItem"] = r.mode;
  info["Light"] = r.brightness;
  info["Speed"] = r.speed;
  info["Fx"] = r.direction;
  info["MultiColor"] = r.multiColor;
  info["Red"] = r.red;
  info["Green"] = r.green;
  info["Blue"] = r.blue;
  info["ZZCCLedMode"] = r.zzccLedMode;
  info["CustomGroup"] = r.customGroup;
  info["OldLedmode"] = r.oldLedMode;
  json::set(section_, "LightInfo", std::move(info));
}

AudioLightRecord CBasicProfiledata::GetAudioLightInfo() {
  const Json::Value* info = json::find(section_, "AudioLightInfo");
  // As in GetLightInfo, a missing object returns the cached record.
  if (!json::isObject(info)) {
    return audioLight_;
  }
  AudioLightRecord r;
  r.audioMode = byteOf(info, "AudioMode");
  r.backRed = byteOf(info, "BkColorR");
  r.backGreen = byteOf(info, "BkColorG");
  r.backBlue = byteOf(info, "BkColorB");
  r.foreRed = byteOf(info, "FgColorR");
  r.foreGreen = byteOf(info, "FgColorG");
  r.foreBlue = byteOf(info, "FgColorB");
  r.sevenColors = flagOf(info, "7ColorFlags");
  r.colorType = flagOf(info, "ColorTypeFlags");
  audioLight_ = r;
  return r;
}

void CBasicProfiledata::SetAudioLightInfo(const AudioLightRecord& r) {
  audioLight_ = r;
  Json::Value info(Json::objectValue);
  info["AudioMode"] = r.audioMode;
  info["BkColorR"] = r.backRed;
  info["BkColorG"] = r.backGreen;
  info["BkColorB"] = r.backBlue;
  info["FgColorR"] = r.foreRed;
  info["FgColorG"] = r.foreGreen;
  info["FgColorB"] = r.foreBlue;
  info["7ColorFlags"] = r.sevenColors;
  info["ColorTypeFlags"] = r.colorType;
  json::set(section_, "AudioLightInfo", std::move(info));
}

std::vector<LightListEntry> CBasicProfiledata::GetLightList() {
  const Json::Value* list = json::find(section_, "LightList");
  if (!json::isArray(list)) {
    return lightList_;
  }
  // Each element position becomes one entry; elements past json::kMaxWriteIndex are dropped.
  const std::size_t count = std::min(json::arraySize(list), json::kMaxWriteIndex);
  std::vector<LightListEntry> entries(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Json::Value* e = json::at(list, i);
    if (!json::isObject(e)) {
      continue;  // a null element is an all-zero entry
    }
    LightListEntry& entry = entries[i];
    entry.mode = byteOf(e, "LEDREGMode");
    entry.brightness = byteOf(e, "LEDBrightness");
    entry.speed = byteOf(e, "LEDSpeed");
    entry.direction = flagOf(e, "LEDDirection");
    entry.multiColor = flagOf(e, "LEDMultiColor");
    entry.red = byteOf(e, "red");
    entry.green = byteOf(e, "green");
    entry.blue = byteOf(e, "blue");
    // present is set only for entries read from an object, which tells them apart from the
    // default-constructed ones left for other elements.
    entry.present = 1;
  }
  lightList_ = std::move(entries);
  return lightList_;
}

std::optional<fs::path> CBasicProfiledata::CustomEffectPath() {
  // A loaded config and its path are both needed, because effect files are looked up in the
  // config's folder.
  if (lightConfig_.isNull() || lightConfigPath_.empty()) {
    return std::nullopt;
  }
  // The current mode selects the entry: mode 2 takes the third effect in this device's row of the
  // config's "LightInfo".
  const std::size_t k = GetLightInfo().mode;
  const Json::Value* row = json::at(json::find(lightConfig_, "LightInfo"), lightConfigRow_);
  // An effect file is only ever looked up inside the device folder.
  return customEffectPath(lightConfigPath_.parent_path(), json::stringOr(json::at(row, k), "Guid"));
}

std::vector<LightEffectStep> CBasicProfiledata::GetCustomEffect() {
  if (auto path = CustomEffectPath()) {
    const ReadResult effect = jsonFile_.ReadChecked(*path);
    // A failed read keeps the previous steps; ResetCaches empties them on each load.
    if (effect.ok()) {
      customEffect_ = parseLightEffect(effect.value);
    }
  }
  return customEffect_;
}

// ---- CBasicProfiledata: key list ----

KeyList CBasicProfiledata::GetKeyList() {
  // The list is always read again from the section; the cache only records the last result.
  keyList_ = readKeyList(section_);
  return keyList_;
}

void CBasicProfiledata::SetKeyList(const KeyList& keys) {
  keyList_ = keys;
  // As in writeKeyList, only the "Assignment" values change.
  writeKeyList(section_, keys);
}

KeyList CBasicProfiledata::GetOtherKeyList() {
  otherKeyList_ = readKeyList(otherSection_);
  return otherKeyList_;
}

void CBasicProfiledata::SetOtherKeyList(const KeyList& keys) {
  otherKeyList_ = keys;
  writeKeyList(otherSection_, keys);
}

// ---- CKeyboardProfiledata ----

void CKeyboardProfiledata::ResetCaches() {
  CBasicProfiledata::ResetCaches();
  systemWords_ = {};
  customGroup_ = 0;
  customColors_.clear();
}

SystemWords CKeyboardProfiledata::GetSystemStages() {
  const Json::Value* stages = json::find(Section(), "SystemStages");
  KeyboardSystemSettings s;
  // A missing "SystemStages" object leaves the settings default-constructed, and they are still
  // converted and cached.
  if (json::isObject(stages)) {
    s.repeatDelay = halfOf(stages, "RepeatDelay");
    s.repeat = halfOf(stages, "Repeat");
    s.pollingRate = halfOf(stages, "PollingRate");
    s.key6Flag = halfOf(stages, "Key6Flag");
    s.winFlag = halfOf(stages, "WinFlag");
    s.wFlag = halfOf(stages, "WFlag");
  }
  // toWords gives the SystemWords form; SetSystemStages goes back with fromWords.
  systemWords_ = s.toWords();
  return systemWords_;
}

void CKeyboardProfiledata::SetSystemStages(const SystemWords& words) {
  systemWords_ = words;
  const auto s = KeyboardSystemSettings::fromWords(words);
  // Only these six members are assigned; other members of "SystemStages" are not touched here.
  Json::Value& stages = json::objectAt(MutableSection(), "SystemStages");
  stages["RepeatDelay"] = s.repeatDelay;
  stages["Repeat"] = s.repeat;
  stages["PollingRate"] = s.pollingRate;
  stages["Key6Flag"] = s.key6Flag;
  stages["WinFlag"] = s.winFlag;
  stages["WFlag"] = s.wFlag;
}

int CKeyboardProfiledata::GetCustomLightGroup() {
  customGroup_ = static_cast<int>(
      json::intOr(json::find(Section(), "CustomLightMode"), "CustomLightModeGroupIndex"));
  // The value is read through find, so nothing is created in the section.
  return customGroup_;
}

void CKeyboardProfiledata::SetCustomLightGroup(int group) {
  customGroup_ = group;
  json::objectAt(MutableSection(), "CustomLightMode")["CustomLightModeGroupIndex"] = group;
}

std::vector<CustomLightColor> CKeyboardProfiledata::GetCustomLightColors(std::size_t group,
                                                                         std::size_t count) {
  // An out-of-range group or count gives an empty list and leaves the section unchanged.
  if (group > json::kMaxWriteIndex || count > json::kMaxWriteIndex) {
    return {};
  }
  // Unlike the other getters, this one edits the section: the group's array and any missing LED
  // entries are created.
  Json::Value& groups =
      json::arrayAt(json::objectAt(MutableSection(), "CustomLightMode"), "LightColorInfo");
  Json::Value& leds = asArray(json::elementAt(groups, group));
  std::vector<CustomLightColor> colors(count);
  for (std::size_t i = 0; i < count; ++i) {
    Json::Value* led = json::elementAt(leds, i);
    // A missing or non-object LED is stored with Red, Green, Blue and Alpha all 0, and its result
    // entry stays default-constructed.
    if (!led->isObject()) {
      Json::Value zero(Json::objectValue);
      zero["Red"] = 0;
      zero["Green"] = 0;
      zero["Blue"] = 0;
      zero["Alpha"] = 0;
      *led = std::move(zero);
      continue;
    }
    colors[i] = {byteOf(led, "Red"), byteOf(led, "Green"), byteOf(led, "Blue"),
                 byteOf(led, "Alpha")};
  }
  // customColors_ holds only the group that was last read or written.
  customColors_ = colors;
  return colors;
}

void CKeyboardProfiledata::SetCustomLightColors(std::size_t group,
                                                const std::vector<CustomLightColor>& colors) {
  if (group > json::kMaxWriteIndex) {
    return;
  }
  customColors_ = colors;
  Json::Value& groups =
      json::arrayAt(json::objectAt(MutableSection(), "CustomLightMode"), "LightColorInfo");
  Json::Value& leds = asArray(json::elementAt(groups, group));
  // Writing stops at the first index elementAt cannot supply; the LEDs before it are already
  // written.
  for (std::size_t i = 0; i < colors.size(); ++i) {
    Json::Value* led = json::elementAt(leds, i);
    if (led == nullptr) {
      break;
    }
    // asObject keeps the other members of an existing LED object; only the four colour keys
    // change.
    Json::Value& object = asObject(led);
    object["Red"] = colors[i].red;
    object["Green"] = colors[i].green;
    object["Blue"] = colors[i].blue;
    object["Alpha"] = colors[i].alpha;
  }
}

// ---- CMouseProfiledata ----

void CMouseProfiledata::ResetCaches() {
  CBasicProfiledata::ResetCaches();
  dpiStages_.clear();
  activeStage_ = 0;
  systemWords_ = {};
  correctList_.clear();
}

std::vector<DpiStage> CMouseProfiledata::GetDpiStages() {
  const Json::Value* dpi = json::find(Section(), "DPIStages");
  if (!json::isObject(dpi)) {
    // A missing "DPIStages" object leaves activeStage_ and the stage cache as they were.
    return dpiStages_;
  }
  // The top-level "StageActive" is the active stage number, while each element's "StageActive" is
  // that stage's on/off byte.
  activeStage_ = static_cast<int>(json::intOr(dpi, "StageActive"));
  const Json::Value* list = json::find(dpi, "StageDPIs");
  // A non-array "StageDPIs" keeps the cached stages but still refreshes activeStage_.
  if (json::isArray(list)) {
    const std::size_t count = std::min(json::arraySize(list), json::kMaxWriteIndex);
    std::vector<DpiStage> stages(count);
    for (std::size_t i = 0; i < count; ++i) {
      const Json::Value* e = json::at(list, i);
      DpiStage& s = stages[i];
      s.enabled = byteOf(e, "StageActive");
      s.separateXY = byteOf(e, "StageXY");
      s.x = halfOf(e, "StageDPIX");
      s.y = halfOf(e, "StageDPIY");
      s.red = byteOf(e, "StageColorR");
      s.green = byteOf(e, "StageColorG");
      s.blue = byteOf(e, "StageColorB");
    }
    // The whole cache is replaced, so its length follows the file.
    dpiStages_ = std::move(stages);
  }
  return dpiStages_;
}

void CMouseProfiledata::SetDpiStages(const std::vector<DpiStage>& stages) {
  dpiStages_ = stages;
  // Existing stage elements are updated in place; elements past stages.size() stay in the file.
  Json::Value& list = json::arrayAt(json::objectAt(MutableSection(), "DPIStages"), "StageDPIs");
  for (std::size_t i = 0; i < stages.size(); ++i) {
    Json::Value* slot = json::elementAt(list, i);
    if (slot == nullptr) {
      // Writing stops where elementAt gives no slot.
      break;
    }
    Json::Value& e = asObject(slot);
    e["StageActive"] = stages[i].enabled;
    e["StageXY"] = stages[i].separateXY;
    e["StageDPIX"] = stages[i].x;
    e["StageDPIY"] = stages[i].y;
    e["StageColorR"] = stages[i].red;
    e["StageColorG"] = stages[i].green;
    e["StageColorB"] = stages[i].blue;
  }
}

void CMouseProfiledata::SetActiveStage(int stage) {
  activeStage_ = stage;
  // This writes the same top-level "StageActive" that GetDpiStages reads.
  json::objectAt(MutableSection(), "DPIStages")["StageActive"] = stage;
}

SystemWords CMouseProfiledata::GetSystemStages() {
  const Json::Value* stages = json::find(Section(), "SystemStages");
  MouseSystemSettings s;
  if (json::isObject(stages)) {
    s.mouseSpeed = halfOf(stages, "MouseSpeed");
    s.doubleClickTime = halfOf(stages, "DoubleClickTime");
    // "ScorllPage" and "WheelScorlllinse" are used here and in SetSystemStages alike; both sides
    // must agree for the values to read back.
    s.scrollPage = halfOf(stages, "ScorllPage");
    s.pointerPrecision = halfOf(stages, "PointerPrecision");
    s.wheelLines = halfOf(stages, "WheelScorlllinse");
    // The report rate is kept in a separate "ReportStages" object and is read only when
    // "SystemStages" is an object; otherwise it keeps MouseSystemSettings' default.
    s.reportRate = halfOf(json::find(Section(), "ReportStages"), "StageActive");
  }
  systemWords_ = s.toWords();
  return systemWords_;
}

void CMouseProfiledata::SetSystemStages(const SystemWords& words) {
  systemWords_ = words;
  const auto s = MouseSystemSettings::fromWords(words);
  Json::Value& stages = json::objectAt(MutableSection(), "SystemStages");
  stages["MouseSpeed"] = s.mouseSpeed;
  stages["DoubleClickTime"] = s.doubleClickTime;
  stages["ScorllPage"] = s.scrollPage;
  stages["PointerPrecision"] = s.pointerPrecision;
  stages["WheelScorlllinse"] = s.wheelLines;
  // The report rate goes to "ReportStages", matching GetSystemStages.
  json::objectAt(MutableSection(), "ReportStages")["StageActive"] = s.reportRate;
}

std::vector<CorrectionEntry> CMouseProfiledata::GetCorrectList() {
  const Json::Value* list = json::find(Section(), "CorrectInfo");
  if (!json::isArray(list)) {
    return correctList_;
  }
  const std::size_t count = std::min(json::arraySize(list), json::kMaxWriteIndex);
  std::vector<CorrectionEntry> entries(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Json::Value* e = json::at(list, i);
    entries[i].pixThresh = byteOf(e, "CorrectPixThresh");
    entries[i].minSq = byteOf(e, "CorrectMinSq");
    entries[i].select = byteOf(e, "CorrectSelect");
    entries[i].name = json::stringOr(e, "CorrectName");
  }
  correctList_ = std::move(entries);
  return correctList_;
}

bool CMouseProfiledata::SetCorrectSelect(std::size_t index) {
  Json::Value& section = MutableSection();
  // Nothing changes unless the index names an object element of a "CorrectInfo" array.
  if (!section.isObject() || !section.isMember("CorrectInfo") ||
      !section["CorrectInfo"].isArray() || index >= section["CorrectInfo"].size() ||
      !section["CorrectInfo"][static_cast<Json::ArrayIndex>(index)].isObject()) {
    return false;
  }
  Json::Value& list = section["CorrectInfo"];
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    if (list[i].isObject()) {
      // Exactly one entry ends up selected: index gets 1 and every other object gets 0. Index 1 in
      // a three-entry list gives 0, 1, 0.
      list[i]["CorrectSelect"] = i == index ? 1 : 0;
    }
  }
  // correctList_ is refreshed so the cache shows the new selection.
  GetCorrectList();
  return true;
}

// ---- CRi6533Profiledata ----

namespace {

// Order matters: position i here is position i of HeadsetAudioSettings' toArray and fromArray.
constexpr std::array<std::string_view, 8> kAudioKeys{
    "MagicEnable", "MagicType",  "EqType",           "CustomEqSeletIndex",
    "MicInSelect", "MicInValue", "MicMoniterSelect", "MicMoniterValue"};
constexpr std::string_view kNoiseSuppressionKey = "NoiseSuppression";
constexpr std::string_view kEchoCancellationKey = "EchoCancellation";

// Reads ten bands of presets[index]; a missing preset gets band 0 written as 0 (so the element
// exists afterwards) and reads as ten zeros.
std::vector<int> readBands(Json::Value& section, std::string_view key, std::size_t index) {
  std::vector<int> bands(kEqBands, 0);
  const Json::Value* preset = json::at(json::find(section, key), index);
  if (!json::isArray(preset)) {
    Json::Value* slot = json::elementAt(json::arrayAt(section, key), index);
    if (slot != nullptr) {
      Json::Value& created = asArray(slot);
      created[0] = Json::Value(Json::objectValue);
      created[0]["value"] = 0;
    }
    return bands;
  }
  for (std::size_t k = 0; k < kEqBands; ++k) {
    // Each band is the "value" member of element k of the preset.
    bands[k] = static_cast<int>(json::intOr(json::at(preset, k), "value"));
  }
  return bands;
}

void writeBands(Json::Value& section, std::string_view key, std::size_t index,
                const std::vector<int>& bands) {
  Json::Value* slot = json::elementAt(json::arrayAt(section, key), index);
  if (slot == nullptr) {
    return;
  }
  Json::Value& preset = asArray(slot);
  // Bands beyond kEqBands are ignored, and a shorter list updates only its first bands while the
  // rest keep their values.
  for (std::size_t k = 0; k < std::min(bands.size(), kEqBands); ++k) {
    asObject(json::elementAt(preset, k))["value"] = bands[k];
  }
}

std::size_t presetIndex(int presetNumber) {
  // Preset numbers 1..12 map to the same array positions and anything else maps to 1, so position
  // 0 is never chosen: 0 and 13 both give 1.
  return presetNumber >= 1 && presetNumber <= 12 ? static_cast<std::size_t>(presetNumber) : 1;
}

}  // namespace

void CRi6533Profiledata::ResetCaches() {
  CBasicProfiledata::ResetCaches();
  audio_ = {};
}

HeadsetAudioSettings CRi6533Profiledata::GetAudioSettings() {
  const Json::Value* stages = json::find(Section(), "SystemSetStages");
  std::array<std::int32_t, 8> values{};
  // A missing "SystemSetStages" object gives eight zeros.
  if (json::isObject(stages)) {
    for (std::size_t i = 0; i < kAudioKeys.size(); ++i) {
      values[i] = static_cast<std::int32_t>(json::intOr(stages, kAudioKeys[i]));
    }
  }
  audio_ = HeadsetAudioSettings::fromArray(values);
  return audio_;
}

void CRi6533Profiledata::SetAudioSettings(const HeadsetAudioSettings& settings) {
  audio_ = settings;
  Json::Value& stages = json::objectAt(MutableSection(), "SystemSetStages");
  const auto values = settings.toArray();
  for (std::size_t i = 0; i < kAudioKeys.size(); ++i) {
    // Only these eight members are assigned; "NoiseSuppression" and "EchoCancellation" in the same
    // object are written by their own setters.
    stages[std::string(kAudioKeys[i])] = values[i];
  }
}

HeadsetMicProcessing CRi6533Profiledata::GetMicProcessing() {
  const Json::Value* stages = json::find(Section(), "SystemSetStages");
  HeadsetMicProcessing out;
  if (json::isObject(stages)) {
    // Any nonzero stored value counts as on, and the result is not cached.
    out.noiseSuppression = json::intOr(stages, kNoiseSuppressionKey) != 0;
    out.echoCancellation = json::intOr(stages, kEchoCancellationKey) != 0;
  }
  return out;
}

void CRi6533Profiledata::SetNoiseSuppression(bool on) {
  // The flag is stored as 1 or 0, and GetMicProcessing's nonzero test reads it back.
  json::objectAt(MutableSection(), "SystemSetStages")[std::string(kNoiseSuppressionKey)] =
      on ? 1 : 0;
}

void CRi6533Profiledata::SetEchoCancellation(bool on) {
  json::objectAt(MutableSection(), "SystemSetStages")[std::string(kEchoCancellationKey)] =
      on ? 1 : 0;
}

std::vector<int> CRi6533Profiledata::GetEqPreset(int presetNumber) {
  // kCustomEqType has no entry in "EQHzValueInfo" and yields an empty list; custom bands are kept
  // under "CustomEQHzValueInfo".
  if (presetNumber == kCustomEqType) {
    return {};
  }
  // The call goes through MutableSection because readBands creates a missing preset.
  return readBands(MutableSection(), "EQHzValueInfo", presetIndex(presetNumber));
}

void CRi6533Profiledata::SetEqPreset(int presetNumber, const std::vector<int>& bands) {
  if (presetNumber == kCustomEqType) {
    // Writing the custom type through this call does nothing.
    return;
  }
  writeBands(MutableSection(), "EQHzValueInfo", presetIndex(presetNumber), bands);
}

std::vector<std::string> CRi6533Profiledata::GetCustomEqNames() {
  std::vector<std::string> names;
  const Json::Value* list = json::find(Section(), "CustomEQNameInfo");
  const std::size_t count = std::min(json::arraySize(list), json::kMaxWriteIndex);
  // Names past json::kMaxWriteIndex are not read.
  for (std::size_t i = 0; i < count; ++i) {
    names.push_back(json::stringOr(json::at(list, i), "Name"));
  }
  return names;
}

void CRi6533Profiledata::SetCustomEqNames(const std::vector<std::string>& names) {
  // The whole list is rebuilt from names, so entries beyond names.size() are dropped.
  Json::Value list(Json::arrayValue);
  for (const auto& name : names) {
    Json::Value entry(Json::objectValue);
    entry["Name"] = name;
    list.append(std::move(entry));
  }
  json::set(MutableSection(), "CustomEQNameInfo", std::move(list));
}

std::vector<int> CRi6533Profiledata::GetCustomEq(std::size_t index) {
  // An index out of range gives kEqBands zeros without touching the section.
  if (index > json::kMaxWriteIndex) {
    return std::vector<int>(kEqBands, 0);
  }
  // The index is used as it is, without the 1..12 mapping of the fixed presets.
  return readBands(MutableSection(), "CustomEQHzValueInfo", index);
}

void CRi6533Profiledata::SetCustomEq(std::size_t index, const std::vector<int>& bands) {
  writeBands(MutableSection(), "CustomEQHzValueInfo", index, bands);
}

}  // namespace zr::profiles

/*
 * Keeps the wired keyboard's device model in step with the keyboard and its profile file. Device
 * information and the key table are read over the command link into key and light maps. The
 * key-table writer, the macro download, the per-key light map and the lighting frame all use those
 * maps. The profile supplies key assignments, system settings and light records, and the settings
 * block is read back from and written to the keyboard. Operations take opMutex_ and call one
 * another under it, while the tables, slot count and last settings block sit under tablesMutex_ so
 * accessors copy them without the operation lock.
 */
#include "core/devices/keyboard_device.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "core/devices/model_files.h"
#include "core/lighting/keyboard_music.h"
#include "core/lighting/light_settings.h"
#include "core/macro/macro_image.h"
#include "core/macro/macro_store.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/json_file.h"
#include "core/profiles/lighting_files.h"
#include "core/protocol/result_codes.h"
#include "core/util/log.h"

namespace zr::devices {
namespace {

using keyboard::kNoSlot;
using protocol::kResultInvalidArgument;
using protocol::kResultNoReply;
using protocol::kResultOk;

// Light modes: custom per-key colours, and the two music modes, the only ones whose frames the
// host sends.
constexpr uint8_t kCustomMode = 21;
constexpr uint8_t kMusicMode = 29;
constexpr uint8_t kMusicColourMode = 30;
// Byte positions in the device information: the key-slot count, and the macro memory size in units
// of kMacroUnitBytes (for example 8 units give 1024 bytes).
constexpr std::size_t kInfoSlots = 5;
constexpr std::size_t kInfoMacroUnits = 6;
constexpr std::size_t kMacroUnitBytes = 128;

// Accepts only a whole string of decimal digits that fits in size_t: "12" gives 12, while "",
// "12a", "+1", "-1" and an overflowing number give nullopt.
std::optional<std::size_t> parseMacroNumber(std::string_view text) {
  std::size_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

// Key and LED counts are both the page's key positions, so the LED buffer is indexed by key
// position.
CTarvixKeyboardDevice::CTarvixKeyboardDevice(hid::HidTransport& transport, lighting::Clock* clock)
    : CTarvixUSBDevice(transport, clock) {
  setDeviceType(static_cast<int32_t>(hid::DeviceType::KeyboardCable));
  setKind(DeviceKind::Keyboard);
  setLightControlName("brimo_light");
  setKeyCount(static_cast<int32_t>(keyboard::kKeyPositions));
  setLedCount(static_cast<int32_t>(keyboard::kKeyPositions));
  profileData_.SetLightConfigRow(static_cast<int>(lightingRow(DeviceKind::Keyboard)));
}

CTarvixKeyboardDevice::~CTarvixKeyboardDevice() {
  shutdown();
}

// Reports the failure and hands the code back, so callers can return fail(...) in one step.
int32_t CTarvixKeyboardDevice::fail(std::string_view operation, int32_t result) {
  reportFailure(operation, result);
  return result;
}

void CTarvixKeyboardDevice::reportFileProblem(std::string_view operation, std::string_view why) {
  reportProblem(operation, why);
}

// --- device tables -----------------------------------------------------------------------------

int32_t CTarvixKeyboardDevice::readDeviceTables() {
  // The old tables are dropped first, so any early return leaves tablesRead_ false and
  // tablesUsable() false until a later read succeeds.
  std::lock_guard op(opMutex_);
  {
    std::lock_guard lock(tablesMutex_);
    maps_.clear();
    slots_ = 0;
    tablesRead_ = false;
  }
  protocol::CommandLink& link = commandLink();
  if (!link.opened()) {
    return fail("read device information", kResultNoReply);
  }
  int32_t result = link.beginConfiguration();
  if (result != kResultOk) {
    return fail("begin configuration", result);
  }
  std::array<uint8_t, protocol::kDeviceInfoSize> info{};
  result = link.readDeviceInfo(info);
  if (result != kResultOk) {
    link.endConfiguration();
    return fail("read device information", result);
  }
  // The slot count is stored before its bound is checked, so slotCount() shows what the keyboard
  // reported even when the table is refused.
  const int32_t slots = info[kInfoSlots];
  {
    std::lock_guard lock(tablesMutex_);
    deviceInfo_ = info;
    slots_ = slots;
  }
  // Each slot takes three bytes of key table. A count beyond kMaxKeySlots, or a length the link
  // refuses, ends with kResultInvalidArgument, which writeMacros passes on unchanged.
  if (link.setDataLength(3 * slots) != 1 ||
      static_cast<std::size_t>(slots) > keyboard::kMaxKeySlots) {
    link.endConfiguration();
    log::warning("keyboard: the device reports " + std::to_string(slots) +
                 " key slots; a key table holds at most " + std::to_string(keyboard::kMaxKeySlots));
    return fail("read key table", kResultInvalidArgument);
  }
  std::array<uint8_t, keyboard::kTableBytes> table{};
  std::array<uint8_t, keyboard::kTableBytes> secondary{};
  result = link.readKeyTable(std::span<uint8_t>(table.data(), link.dataLength()));
  if (result != kResultOk) {
    link.endConfiguration();
    return fail("read key table", result);
  }
  // The secondary table holds one byte per slot, a third of the key table: 40 slots read 120
  // key-table bytes and 40 secondary bytes.
  const int32_t secondaryResult =
      link.readSecondaryTable(std::span<uint8_t>(secondary.data(), link.dataLength() / 3U));
  // The configuration is ended before anything is stored. The tables are kept and marked read even
  // when the secondary read or the end failed, so callers that get a failure still check
  // tablesUsable().
  const int32_t endResult = link.endConfiguration();
  {
    std::lock_guard lock(tablesMutex_);
    keyTableImage_ = table;
    secondaryTableImage_ = secondary;
    maps_ = keyboard::buildKeyMaps(table, static_cast<std::size_t>(slots));
    tablesRead_ = true;
  }
  if (secondaryResult != kResultOk) {
    return fail("read secondary table", secondaryResult);
  }
  if (endResult != kResultOk) {
    return fail("end configuration", endResult);
  }
  return kResultOk;
}

// Reads only while no table has been stored; after a failed or refused read each call tries again.
int32_t CTarvixKeyboardDevice::ensureDeviceTables() {
  {
    std::lock_guard lock(tablesMutex_);
    if (tablesRead_) {
      return kResultOk;
    }
  }
  return readDeviceTables();
}

// --- attach, sync, power, link -----------------------------------------------------------------

int32_t CTarvixKeyboardDevice::onAttached() {
  // All three steps run and the page is refreshed even after a failure; the first failing result
  // in the order tables, profile, settings is returned.
  std::lock_guard op(opMutex_);
  const int32_t tables = readDeviceTables();
  const int32_t loaded = loadProfile();
  const int32_t settings = readSettings();
  refreshPage();
  for (int32_t r : {tables, loaded, settings}) {
    if (r != kResultOk) {
      return r;
    }
  }
  return kResultOk;
}

int32_t CTarvixKeyboardDevice::onSyncRequest() {
  std::lock_guard op(opMutex_);
  if (takeProfileReloadRequest()) {
    // The selection may have changed elsewhere: take the profile list's current entry.
    setProfileId(std::string());
    loadProfile();
  }
  // A failed reload is not returned here: readSettings loads the profile itself when none is
  // loaded.
  const int32_t result = readSettings();
  refreshPage();
  return result;
}

int32_t CTarvixKeyboardDevice::readPowerStatus() {
  // Takes no operation lock. A hidden window returns kResultNoReply without reporting a failure.
  protocol::CommandLink& link = commandLink();
  if (!link.opened()) {
    return fail("read power status", kResultNoReply);
  }
  if (windowHidden()) {
    return kResultNoReply;  // not asked while the window is hidden
  }
  if (!link.queryLink()) {
    return fail("read power status", protocol::kResultUnreachable);
  }
  std::array<uint8_t, kPowerStatusSize> status{};
  const int32_t result = link.readStatus(status, 0);
  if (result != kResultOk) {
    return fail("read power status", result);
  }
  // Byte 3 of the reported status is replaced with whether the link is in receiver mode.
  status[3] = link.receiverMode() ? 1 : 0;
  reportPowerStatus(status);
  return kResultOk;
}

int32_t CTarvixKeyboardDevice::isLinkUp() {
  protocol::CommandLink& link = commandLink();
  // 1 only when the link is open, in receiver mode and answers a query; an open link outside
  // receiver mode counts as down.
  return link.opened() && link.receiverMode() && link.queryLink() ? 1 : 0;
}

void CTarvixKeyboardDevice::setActiveHardwareProfile(int32_t profile) {
  // Atomic, so it is stored without the operation lock; readSettings overwrites it with the
  // profile the keyboard reports.
  activeProfile_.store(profile);
}

// --- profile -------------------------------------------------------------------------------------

int32_t CTarvixKeyboardDevice::setProfilePaths() {
  std::lock_guard op(opMutex_);
  std::string error;
  const std::optional<ModelPaths> paths = resolveModelPaths(*this, &error);
  // On failure the profile id and the three paths keep their previous values.
  if (!paths) {
    reportFileProblem("set profile paths", error);
    return kResultNoReply;
  }
  setProfileId(paths->profileId);
  profileData_.SetDefaultPath(paths->defaults);
  profileData_.SetProfilePath(paths->profile);
  profileData_.SetLightConfigPath(paths->lightConfig);
  return kResultOk;
}

std::string CTarvixKeyboardDevice::profileName() const {
  std::lock_guard op(opMutex_);
  return profileData_.GetProfilePath().filename().string();
}

std::filesystem::path CTarvixKeyboardDevice::profilePath() const {
  std::lock_guard op(opMutex_);
  return profileData_.GetProfilePath();
}

// Resolves the paths again on each load. A kept corrupt copy is reported whether or not a profile
// then loaded. On failure profileLoaded_ turns false, which makes saveProfile refuse. On success
// the assignments and system settings are taken from the file and the light records are passed to
// the base class.
int32_t CTarvixKeyboardDevice::loadProfile() {
  std::lock_guard op(opMutex_);
  if (setProfilePaths() != kResultOk) {
    return kResultNoReply;
  }
  const profiles::ProfileLoadResult loaded =
      profileData_.LoadProfile(profileData_.GetProfilePath());
  if (loaded.keptCorrupt) {
    reportFileProblem("load profile",
                      "an unreadable profile was kept as " + loaded.keptCorrupt->string());
  }
  if (!loaded) {
    profileLoaded_ = false;
    reportFileProblem("load profile", loaded.error);
    return kResultNoReply;
  }
  profileLoaded_ = true;
  assignments_ = profileData_.GetKeyList();
  system_ = profiles::KeyboardSystemSettings::fromWords(profileData_.GetSystemStages());
  applyLighting();
  return kResultOk;
}

int32_t CTarvixKeyboardDevice::loadProfileIfNeeded() {
  std::lock_guard op(opMutex_);
  return profileLoaded_ ? kResultOk : loadProfile();
}

int32_t CTarvixKeyboardDevice::saveProfile() {
  std::lock_guard op(opMutex_);
  // A model whose profile never loaded is not written over the file.
  if (!profileLoaded_) {
    reportFileProblem("save profile", "no profile is loaded");
    return kResultNoReply;
  }
  const profiles::WriteResult written = profileData_.SaveProfile();
  if (written.keptCorrupt) {
    reportFileProblem("save profile",
                      "an unreadable profile was kept as " + written.keptCorrupt->string());
  }
  if (!written) {
    reportFileProblem("save profile", written.error);
    return kResultNoReply;
  }
  return kResultOk;
}

// Copies the profile's light and audio-light records to the base class by qualified calls,
// skipping this class's overrides, which would write the same records back into the profile data.
int32_t CTarvixKeyboardDevice::applyLighting() {
  std::lock_guard op(opMutex_);
  const profiles::LightInfoRecord light = profileData_.GetLightInfo();
  const profiles::AudioLightRecord audio = profileData_.GetAudioLightInfo();
  const auto words = light.toWords();
  CTarvixUSBDevice::setLightingRecord(words[0], words[1], words[2], words[3]);
  const auto audioWords = audio.toWords();
  CTarvixUSBDevice::setAudioLightRecord(audioWords[0], audioWords[1], audioWords[2]);
  return kResultOk;
}

int32_t CTarvixKeyboardDevice::reloadNameLists() {
  std::lock_guard op(opMutex_);
  // Effect codes are reloaded only when the default data folder is known; otherwise the previously
  // loaded codes stay.
  const std::filesystem::path data = defaultDataFolder();
  if (!data.empty()) {
    effectCodes_ = profiles::loadDefaultLight(data / profiles::kDefaultLightFileName,
                                              lightingRow(DeviceKind::Keyboard))
                       .effectCodes();
  }
  const std::filesystem::path folder = userDataFolder();
  macroNames_.clear();
  macroListUsable_ = false;
  if (!folder.empty()) {
    const macro::MacroListRead list = macro::MacroStore(folder).readList();
    // A missing macro list counts as usable and empty, so macroCount() is 0 and every macro
    // assignment is out of range; any other read failure leaves the list unusable and empty.
    macroListUsable_ =
        list.status == profiles::ReadStatus::Ok || list.status == profiles::ReadStatus::Missing;
    for (const macro::MacroEntry& entry : list.entries) {
      macroNames_.push_back(entry.name);
    }
  }
  return kResultOk;
}

int32_t CTarvixKeyboardDevice::refreshPage() {
  // Name lists first, so they are current when the base refresh runs.
  reloadNameLists();
  return CTarvixUSBDevice::refreshPage();
}

std::size_t CTarvixKeyboardDevice::macroCount() const {
  // Counts the names from the last reloadNameLists call.
  return macroNames_.size();
}

int32_t CTarvixKeyboardDevice::validateMacroReferences() {
  std::lock_guard op(opMutex_);
  // Example: with three macros listed, a key playing macro 5 goes back to its default and one
  // playing macro 2 keeps it. Changes reach the profile data and the page, but are not saved here.
  reloadNameLists();
  if (!macroListUsable_) {
    // An unreadable macro list says nothing about which macros exist: keep every assignment.
    return kResultNoReply;
  }
  const std::size_t count = macroCount();
  bool changed = false;
  for (profiles::KeyAssignmentRecord& key : assignments_) {
    if (key.playsMacro() && key.macroNumber() >= count) {
      key.restoreDefault();
      changed = true;
    }
  }
  if (changed) {
    profileData_.SetKeyList(assignments_);
    reportRefresh(RefreshKind::Page);
  }
  return kResultOk;
}

// Replaces the model with the default data file's contents, then saves and refreshes. The save's
// result is returned, and the page is refreshed even when the save failed.
int32_t CTarvixKeyboardDevice::restoreDefaults() {
  std::lock_guard op(opMutex_);
  if (setProfilePaths() != kResultOk) {
    return kResultNoReply;
  }
  const profiles::ProfileLoadResult loaded = profileData_.LoadProfile(defaultDataFile());
  if (!loaded) {
    reportFileProblem("restore defaults", loaded.error);
    return kResultNoReply;
  }
  profileLoaded_ = true;
  assignments_ = profileData_.GetKeyList();
  system_ = profiles::KeyboardSystemSettings::fromWords(profileData_.GetSystemStages());
  applyLighting();
  const int32_t saved = saveProfile();
  refreshPage();
  return saved;
}

void CTarvixKeyboardDevice::setClassIndex(int32_t n) {
  // The base index is set before the lock is taken; the profile data's device index is set to 0
  // whatever n is.
  CTarvixUSBDevice::setClassIndex(n);
  std::lock_guard op(opMutex_);
  profileData_.SetDeviceIndex(0);
}

void CTarvixKeyboardDevice::setLightingRecord(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  // Keeps the base class and the profile data holding the same light record; the audio-light
  // setter below does the same.
  std::lock_guard op(opMutex_);
  CTarvixUSBDevice::setLightingRecord(w0, w1, w2, w3);
  profileData_.SetLightInfo(std::array<uint32_t, 4>{w0, w1, w2, w3});
}

void CTarvixKeyboardDevice::setAudioLightRecord(uint32_t a, uint32_t b, uint32_t c) {
  std::lock_guard op(opMutex_);
  CTarvixUSBDevice::setAudioLightRecord(a, b, c);
  profileData_.SetAudioLightInfo(std::array<uint32_t, 3>{a, b, c});
}

bool CTarvixKeyboardDevice::setAssignment(std::size_t position, uint32_t code) {
  std::lock_guard op(opMutex_);
  // Positions past the assignment list are refused; an accepted change updates the profile data
  // but is not saved.
  if (position >= assignments_.size()) {
    return false;
  }
  assignments_[position].setCurrentCode(code);
  profileData_.SetKeyList(assignments_);
  return true;
}

// --- settings block ------------------------------------------------------------------------------

int32_t CTarvixKeyboardDevice::writeSettings(int32_t profile, int32_t value, int32_t /*flag*/,
                                             int32_t /*width*/, int32_t /*height*/) {
  // The flag, width and height are ignored; the model's own system settings go with the block.
  std::lock_guard op(opMutex_);
  return writeSettingsBlock(profile, value, system_);
}

int32_t CTarvixKeyboardDevice::writeSettingsBlock(int32_t profile, int32_t value,
                                                  const profiles::KeyboardSystemSettings& system) {
  std::lock_guard op(opMutex_);
  // Effect codes are loaded on first need: the encoder needs one for the current light mode and
  // fails without it.
  if (effectCodes_.empty()) {
    reloadNameLists();
  }
  const profiles::LightInfoRecord light = profileData_.GetLightInfo();
  const auto block =
      keyboard::encodeSettingsBlock(static_cast<uint8_t>(value), light, system, effectCodes_);
  if (!block) {
    log::warning("keyboard: light mode " + std::to_string(light.mode) + " has no effect code in " +
                 profiles::kDefaultLightFileName);
    return fail("write settings", kResultInvalidArgument);
  }
  // Each hardware profile has its block kProfileSpacing bytes further on; a negative profile or an
  // offset past 16 bits is refused before anything is sent.
  const int32_t offset = profile * keyboard::kProfileSpacing;
  if (profile < 0 || offset > std::numeric_limits<uint16_t>::max()) {
    return fail("write settings", kResultInvalidArgument);
  }
  protocol::CommandLink& link = commandLink();
  if (!link.opened()) {
    return fail("write settings", kResultNoReply);
  }
  int32_t result = link.beginConfiguration();
  if (result != kResultOk) {
    return fail("begin configuration", result);
  }
  result = link.writeBlock(*block, static_cast<uint16_t>(offset));
  const int32_t endResult = link.endConfiguration();
  if (result != kResultOk) {
    return fail("write settings", result);
  }
  {
    std::lock_guard lock(tablesMutex_);
    // lastBlock_ records only a block the keyboard accepted, even when ending the configuration
    // then failed.
    lastBlock_ = *block;
  }
  if (endResult != kResultOk) {
    return fail("end configuration", endResult);
  }
  return kResultOk;
}

std::optional<profiles::KeyboardSystemSettings> CTarvixKeyboardDevice::defaultSystemSettings() {
  // Parses the default file into its own profile object, so the model's profile is untouched;
  // nullopt when the document does not load.
  const Json::Value document = profiles::CJsonFile().Read(defaultDataFile());
  profiles::CKeyboardProfiledata defaults;
  if (!defaults.LoadProfileDocument(document)) {
    return std::nullopt;
  }
  return profiles::KeyboardSystemSettings::fromWords(defaults.GetSystemStages());
}

keyboard::SystemResult CTarvixKeyboardDevice::changeSystemSettings(
    const keyboard::SystemChange& change) {
  std::lock_guard op(opMutex_);
  keyboard::SystemResult result;
  // Every refusal hands back the settings the model still holds.
  const auto refuse = [&](keyboard::SystemStatus status, std::string reason) {
    result.status = status;
    result.reason = std::move(reason);
    result.settings = system_;
    return result;
  };
  if (const std::optional<std::string> problem = keyboard::checkSystemChange(change)) {
    return refuse(keyboard::SystemStatus::BadValue, *problem + "; nothing was changed");
  }
  if (!profileLoaded_ && loadProfile() != kResultOk) {
    return refuse(keyboard::SystemStatus::NoProfile,
                  "the profile could not be loaded; nothing was changed");
  }
  // Without resetRepeat, applySystemChange gets the current settings as its defaults; with it, the
  // default file's settings are read first.
  profiles::KeyboardSystemSettings defaults = system_;
  if (change.resetRepeat) {
    if (setProfilePaths() != kResultOk) {
      return refuse(keyboard::SystemStatus::NoProfile,
                    "the data folders are unknown; nothing was changed");
    }
    const auto read = defaultSystemSettings();
    if (!read) {
      return refuse(keyboard::SystemStatus::NoProfile,
                    "the default profile could not be read; nothing was changed");
    }
    defaults = *read;
  }
  const profiles::KeyboardSystemSettings before = system_;
  const profiles::KeyboardSystemSettings after =
      keyboard::applySystemChange(system_, change, defaults);
  // Only changes that touch the keyboard are written to it; others go to the profile alone.
  const bool written = change.touchesKeyboard();
  if (written) {
    // The keyboard first: a change it did not take must not be in the profile either.
    const int32_t sent = writeSettingsBlock(0, 0, after);
    if (sent != kResultOk) {
      result = refuse(keyboard::SystemStatus::WriteFailed,
                      "the settings did not reach the keyboard (" + describeFailure(sent) +
                          "); the profile is unchanged");
      result.writeResult = sent;
      return result;
    }
  }
  system_ = after;
  profileData_.SetSystemStages(system_.toWords());
  // If the save fails after the keyboard took the change, the model keeps it so it matches the
  // keyboard rather than the file.
  if (saveProfile() != kResultOk) {
    if (!written) {
      // Nothing reached the keyboard: the model stays as the file is.
      system_ = before;
      profileData_.SetSystemStages(system_.toWords());
      return refuse(keyboard::SystemStatus::SaveFailed,
                    "the profile could not be saved; nothing was changed");
    }
    return refuse(keyboard::SystemStatus::SaveFailed,
                  "the keyboard took the settings, but the profile could not be saved");
  }
  result.settings = system_;
  return result;
}

// Reads the active hardware profile number, then that profile's block. The block is decoded into
// the light record and system settings, the block and active number are kept, and the profile is
// saved. Example: an active byte of 1 reads the block at offset kProfileSpacing. The result is the
// save's, so a good read with a failed save still fails.
int32_t CTarvixKeyboardDevice::readSettings(int32_t* activeProfile) {
  std::lock_guard op(opMutex_);
  protocol::CommandLink& link = commandLink();
  if (!link.opened()) {
    return fail("read settings", kResultNoReply);
  }
  if (!profileLoaded_ && loadProfile() != kResultOk) {
    return kResultNoReply;
  }
  if (effectCodes_.empty()) {
    reloadNameLists();
  }
  uint8_t active = 0;
  // One byte at offset 0 holds the active hardware profile number.
  int32_t result = link.readBlock(std::span<uint8_t>(&active, 1), 0);
  if (result != kResultOk) {
    return fail("read settings", result);
  }
  keyboard::SettingsBlock bytes{};
  result = link.readBlock(bytes, static_cast<uint16_t>(active * keyboard::kProfileSpacing));
  if (result != kResultOk) {
    return fail("read settings", result);
  }
  // Only now, with both reads complete, does anything change.
  const keyboard::DecodedSettings decoded = keyboard::decodeSettingsBlock(bytes, effectCodes_);
  profiles::LightInfoRecord light = lightInfo();
  keyboard::applyDecodedSettings(decoded, light, system_);
  const auto words = light.toWords();
  CTarvixUSBDevice::setLightingRecord(words[0], words[1], words[2], words[3]);
  profileData_.SetLightInfo(light);
  profileData_.SetSystemStages(system_.toWords());
  {
    std::lock_guard lock(tablesMutex_);
    lastBlock_ = bytes;
  }
  activeProfile_.store(active);
  if (activeProfile != nullptr) {
    *activeProfile = active;
  }
  const int32_t saved = saveProfile();
  reportRefresh(RefreshKind::SettingsReadBack);
  return saved;
}

// --- key table and macros ------------------------------------------------------------------------

std::vector<std::size_t> CTarvixKeyboardDevice::macrosInUse(const profiles::KeyList& keys,
                                                            std::size_t count) const {
  // Returns distinct macro numbers in order of first use by key position. It skips positions
  // without a key slot, keys that play no macro and numbers at or past count. Example: positions
  // 3, 7 and 9 playing macros 2, 0 and 2 give {2, 0}. The key map is copied under tablesMutex_ so
  // the loop runs unlocked.
  keyboard::SlotMap keyMap;
  {
    std::lock_guard lock(tablesMutex_);
    keyMap = maps_.keyMap;
  }
  std::vector<std::size_t> used;
  const std::size_t positions = std::min(keys.size(), keyMap.size());
  for (std::size_t p = 0; p < positions; ++p) {
    if (keyMap[p] == kNoSlot || !keys[p].playsMacro() || keys[p].macroNumber() >= count) {
      continue;
    }
    const std::size_t number = keys[p].macroNumber();
    if (std::find(used.begin(), used.end(), number) == used.end()) {
      used.push_back(number);
    }
  }
  return used;
}

std::vector<std::string> CTarvixKeyboardDevice::listMacrosUsed() {
  std::lock_guard op(opMutex_);
  // Proceeds when tables were stored even though their read ended with a failure.
  if (ensureDeviceTables() != kResultOk && !tablesUsable()) {
    return {};
  }
  reloadNameLists();
  std::vector<std::string> list;
  for (std::size_t number : macrosInUse(assignments_, macroCount())) {
    // Decimal strings, the form writeMacros parses back.
    list.push_back(std::to_string(number));
  }
  return list;
}

// Returns 0 on success or with nothing to send, and kMacroImageUnavailable when the list, folder
// or stored macros cannot be used. It returns kMacroTransferFailed when the link or tables fail,
// kResultInvalidArgument for a refused slot count, or the excess when the image does not fit.
// Every item is parsed before any I/O, so one bad item sends nothing.
int32_t CTarvixKeyboardDevice::writeMacros(std::span<const std::string> macroList) {
  std::lock_guard op(opMutex_);
  std::vector<std::size_t> numbers;
  for (const std::string& item : macroList) {
    const auto number = parseMacroNumber(item);
    if (!number) {
      reportFileProblem("write macros", "\"" + item + "\" is not a macro number");
      return kMacroImageUnavailable;
    }
    numbers.push_back(*number);
  }
  if (numbers.empty()) {
    return 0;
  }
  if (!tablesUsable()) {
    const int32_t tables = ensureDeviceTables();
    if (tables != kResultOk && !tablesUsable()) {
      // A key-slot count the table cannot hold refuses the download before anything is sent.
      return tables == protocol::kResultInvalidArgument ? tables : kMacroTransferFailed;
    }
  }
  const std::filesystem::path folder = userDataFolder();
  if (folder.empty()) {
    reportFileProblem("write macros", "the user data folder cannot be used");
    return kMacroImageUnavailable;
  }
  std::size_t capacity = 0;
  {
    std::lock_guard lock(tablesMutex_);
    // Capacity is the macro unit count from device information times kMacroUnitBytes: 6 units give
    // 768 bytes.
    capacity = std::size_t{deviceInfo_[kInfoMacroUnits]} * kMacroUnitBytes;
  }
  const macro::StoredMacroImage built =
      macro::buildStoredMacroImage(macro::MacroStore(folder), numbers, capacity);
  if (!built.ok) {
    reportFileProblem("write macros", built.error);
    return kMacroImageUnavailable;
  }
  if (!built.image.ok()) {
    // An ExceedsCapacity image reports its excess in events; otherwise macroImageExcess derives it
    // from the image length and the capacity.
    const std::size_t excess = built.image.status == macro::MacroImageStatus::ExceedsCapacity
                                   ? built.image.excessEvents
                                   : macro::macroImageExcess(built.image.length, capacity);
    // Clamped so a huge excess still fits the int32_t result.
    return static_cast<int32_t>(std::min<std::size_t>(excess, std::numeric_limits<int32_t>::max()));
  }
  protocol::CommandLink& link = commandLink();
  if (!link.opened()) {
    fail("write macros", kResultNoReply);
    return kMacroTransferFailed;
  }
  int32_t result = link.beginConfiguration();
  if (result != kResultOk) {
    fail("begin configuration", result);
    return kMacroTransferFailed;
  }
  result = link.writeMacroImage(built.image.bytes);
  const int32_t endResult = link.endConfiguration();
  if (result != kResultOk) {
    fail("write macros", result);
    return kMacroTransferFailed;
  }
  if (endResult != kResultOk) {
    fail("end configuration", endResult);
    return kMacroTransferFailed;
  }
  return 0;
}

// Builds the table from the last key table read, so slots no assignment maps keep the keyboard's
// own bytes. It then overwrites each mapped slot with bytes 2-4 of its assignment record.
int32_t CTarvixKeyboardDevice::writeKeyTable(
    int32_t profile, std::span<const profiles::KeyAssignmentRecord> assignments) {
  std::lock_guard op(opMutex_);
  protocol::CommandLink& link = commandLink();
  if (!link.opened()) {
    return fail("write key table", kResultNoReply);
  }
  std::array<uint8_t, protocol::kDeviceInfoSize> info{};
  // Device information is read fresh on each write so a changed slot count is caught.
  int32_t result = link.readDeviceInfo(info);
  if (result != kResultOk) {
    return fail("read device information", result);
  }
  bool reread = false;
  {
    std::lock_guard lock(tablesMutex_);
    reread = !tablesRead_ || slots_ != info[kInfoSlots];
  }
  if (reread) {
    // Not read since the attach, or the keyboard now reports another slot count: the key maps
    // must come from its current table.
    result = readDeviceTables();
    if (result != kResultOk && !tablesUsable()) {
      return result;
    }
  }
  std::array<uint8_t, keyboard::kTableBytes> buffer{};
  keyboard::SlotMap keyMap;
  std::size_t slots = 0;
  {
    std::lock_guard lock(tablesMutex_);
    // A negative count is taken as 0; kMaxKeySlots + 1 marks tables that cannot be used, refused
    // below.
    slots = static_cast<std::size_t>(std::max(slots_, 0));
    if (!tablesRead_ || slots > keyboard::kMaxKeySlots) {
      slots = keyboard::kMaxKeySlots + 1;
    } else {
      std::copy_n(keyTableImage_.begin(), 3 * slots, buffer.begin());
      keyMap = maps_.keyMap;
    }
  }
  if (slots > keyboard::kMaxKeySlots) {
    return fail("write key table", kResultInvalidArgument);
  }
  reloadNameLists();
  const std::size_t count = macroCount();
  std::vector<std::size_t> order;
  const std::size_t positions = std::min(assignments.size(), keyMap.size());
  for (std::size_t p = 0; p < positions; ++p) {
    const int16_t slot = keyMap[p];
    if (slot == kNoSlot || static_cast<std::size_t>(slot) >= slots) {
      continue;
    }
    profiles::KeyAssignmentRecord key = assignments[p];
    // Macros are renumbered 0, 1, 2 in order of first use by key position, the order macrosInUse
    // lists them: positions playing macros 4, 1, 4 send 0, 1, 0. A macro past the list's count is
    // sent as the key's default; the model's assignment is unchanged since key is a copy.
    if (key.playsMacro()) {
      if (key.macroNumber() < count) {
        auto it = std::find(order.begin(), order.end(), std::size_t{key.macroNumber()});
        if (it == order.end()) {
          order.push_back(key.macroNumber());
          it = order.end() - 1;
        }
        key.setMacroNumber(static_cast<uint8_t>(it - order.begin()));
      } else {
        key.restoreDefault();
      }
    }
    std::copy_n(key.bytes.begin() + 2, 3, buffer.begin() + 3 * static_cast<std::size_t>(slot));
  }
  result = link.beginConfiguration();
  if (result != kResultOk) {
    return fail("begin configuration", result);
  }
  link.setDataLength(static_cast<int>(3 * slots));
  result = link.writeKeyTable(std::span<const uint8_t>(buffer.data(), 3 * slots), profile);
  const int32_t endResult = link.endConfiguration();
  if (result != kResultOk) {
    return fail("write key table", result);
  }
  if (endResult != kResultOk) {
    return fail("end configuration", endResult);
  }
  return kResultOk;
}

int32_t CTarvixKeyboardDevice::writeKeyTableForProfile(int32_t profile) {
  std::lock_guard op(opMutex_);
  const profiles::KeyList copy = assignments_;
  return writeKeyTable(profile, copy);
}

// --- lighting ------------------------------------------------------------------------------------

int32_t CTarvixKeyboardDevice::renderLighting() {
  // With lighting control at 0 no frame is built or sent.
  if (lightingControl() == 0) {
    return kResultOk;
  }
  const uint8_t mode = lightInfo().mode;
  // frameMutex_ keeps one frame at a time; tablesMutex_ is taken inside it for the light map.
  std::lock_guard frameLock(frameMutex_);
  std::size_t slots = 0;
  {
    std::lock_guard lock(tablesMutex_);
    if (!tablesRead_) {
      return kResultNoReply;
    }
    slots = static_cast<std::size_t>(std::max(slots_, 0));
    if (slots > keyboard::kMaxKeySlots) {
      return kResultInvalidArgument;
    }
    // Only the first 3 × slots bytes are used; they are zeroed so slots no LED maps stay dark.
    std::fill_n(frame_.begin(), 3 * slots, uint8_t{0});
    withLedBuffers([&](std::span<uint32_t> colours, std::span<LedRecord> /*records*/) {
      const std::size_t n = std::min(colours.size(), maps_.lightMap.size());
      for (std::size_t i = 0; i < n; ++i) {
        const int16_t h = maps_.lightMap[i];
        if (h == kNoSlot || static_cast<std::size_t>(h) >= slots) {
          continue;
        }
        const lighting::LedColour c = lighting::unpackLedColour(colours[i]);
        // LED i goes to slot lightMap[i], three bytes from 3 × slot: an LED mapped to slot 4 fills
        // bytes 12-14, each channel scaled by brightness with no cap.
        const std::size_t at = 3 * static_cast<std::size_t>(h);
        frame_[at] = lighting::scale8(c.red, c.brightness);
        frame_[at + 1] = lighting::scale8(c.green, c.brightness);
        frame_[at + 2] = lighting::scale8(c.blue, c.brightness);
      }
    });
  }
  // The keyboard animates every other mode itself; through the receiver no frames are sent.
  if (commandLink().receiverMode() || (mode != kMusicMode && mode != kMusicColourMode)) {
    return kResultOk;
  }
  const int32_t result =
      commandLink().sendLightingFrame(std::span<const uint8_t>(frame_.data(), 3 * slots));
  if (result != kResultOk) {
    log::trace("keyboard: lighting frame failed: " + describeFailure(result));
  }
  return result;
}

int32_t CTarvixKeyboardDevice::writeLightMap() {
  // Brightness plays no part: only the low 24 colour bits decide whether a key is lit.
  std::vector<bool> lit;
  withLedBuffers([&](std::span<uint32_t> colours, std::span<LedRecord> /*records*/) {
    for (uint32_t word : colours) {
      lit.push_back((word & 0x00FFFFFFU) != 0);  // a key is lit when its colour is not black
    }
  });
  return sendLightMap(lit);
}

int32_t CTarvixKeyboardDevice::sendLightMap(const std::vector<bool>& lit) {
  std::array<uint8_t, keyboard::kLightMapBytes> bytes{};
  {
    std::lock_guard lock(tablesMutex_);
    if (!tablesRead_) {
      return fail("write per-key light map", kResultNoReply);
    }
    // Light-map indices past the lit vector count as unlit; the bright-button flag goes into the
    // bytes too.
    bytes = keyboard::buildLightMapBytes(
        maps_.lightMap, [&](std::size_t i) { return i < lit.size() && lit[i]; },
        brightButtonUsed_.load());
  }
  // Through the receiver nothing is written and the call counts as a success.
  if (commandLink().receiverMode()) {
    return kResultOk;
  }
  const int32_t result = commandLink().writeIndexedData(bytes, 0);
  if (result != kResultOk) {
    return fail("write per-key light map", result);
  }
  return kResultOk;
}

int32_t CTarvixKeyboardDevice::setKeyLight(int32_t position) {
  std::lock_guard op(opMutex_);
  const profiles::LightInfoRecord light = lightInfo();
  // Paints the one key with the colour of the current light record.
  const KeyPaint key{position, light.red, light.green, light.blue};
  return paintKeys(std::span<const KeyPaint>(&key, 1));
}

int32_t CTarvixKeyboardDevice::paintKeys(std::span<const KeyPaint> keys) {
  std::lock_guard op(opMutex_);
  const profiles::LightInfoRecord light = lightInfo();
  if (light.mode != kCustomMode || keys.empty()) {
    return kResultInvalidArgument;
  }
  // A custom group past the last is taken as the last.
  const std::size_t group = std::min<std::size_t>(light.customGroup, keyboard::kCustomGroups - 1);
  const std::vector<profiles::CustomLightColor> before =
      profileData_.GetCustomLightColors(group, keyboard::kKeyPositions);
  // Positions are bounded by both the stored colours and the LED count.
  const auto positions = static_cast<int32_t>(std::min<std::size_t>(
      before.size(), static_cast<std::size_t>(std::max<int32_t>(ledCount(), 0))));
  // All positions are checked before any change, so one bad position leaves everything as it was.
  for (const KeyPaint& key : keys) {
    if (key.position < 0 || key.position >= positions) {
      return kResultInvalidArgument;
    }
  }
  std::vector<profiles::CustomLightColor> after = before;
  for (const KeyPaint& key : keys) {
    // A lit key is stored with alpha 0xFF; when a position appears twice, the later paint wins.
    after[static_cast<std::size_t>(key.position)] =
        key.lit() ? profiles::CustomLightColor{key.red, key.green, key.blue, 0xFF}
                  : profiles::CustomLightColor{};
  }
  // The LED buffer shows the profile's colours until the animation computes its next frame.
  const auto show = [this](const std::vector<profiles::CustomLightColor>& colours) {
    std::vector<lighting::LedColour> leds;
    std::vector<bool> lit;
    for (const profiles::CustomLightColor& c : colours) {
      leds.push_back(lighting::LedColour{c.red, c.green, c.blue, c.alpha});
      lit.push_back(c.red != 0 || c.green != 0 || c.blue != 0);
    }
    setLedColours(leds);
    return lit;
  };
  // The profile data takes the new colours before the write and gets the old ones back on failure;
  // nothing is saved here.
  profileData_.SetCustomLightColors(group, after);
  const int32_t written = sendLightMap(show(after));
  if (written != kResultOk) {
    profileData_.SetCustomLightColors(group, before);
    show(before);
  }
  return written;
}

std::vector<profiles::LightEffectStep> CTarvixKeyboardDevice::customSequence() {
  std::lock_guard op(opMutex_);
  return profileData_.GetCustomEffect();
}

std::vector<profiles::CustomLightColor> CTarvixKeyboardDevice::customLightColours() {
  std::lock_guard op(opMutex_);
  const profiles::LightInfoRecord light = lightInfo();
  // Outside the custom mode there are no per-key colours to return.
  if (light.mode != kCustomMode) {
    return {};
  }
  const std::size_t group = std::min<std::size_t>(light.customGroup, keyboard::kCustomGroups - 1);
  return profileData_.GetCustomLightColors(group, keyboard::kKeyPositions);
}

// --- state ---------------------------------------------------------------------------------------

std::array<uint8_t, protocol::kDeviceInfoSize> CTarvixKeyboardDevice::deviceInfo() const {
  std::lock_guard lock(tablesMutex_);
  return deviceInfo_;
}

int32_t CTarvixKeyboardDevice::slotCount() const {
  std::lock_guard lock(tablesMutex_);
  return slots_;
}

bool CTarvixKeyboardDevice::tablesUsable() const {
  std::lock_guard lock(tablesMutex_);
  // True even when the secondary read or the end of configuration failed, since the tables were
  // stored.
  return tablesRead_ && slots_ >= 0 && static_cast<std::size_t>(slots_) <= keyboard::kMaxKeySlots;
}

keyboard::KeyMaps CTarvixKeyboardDevice::keyMaps() const {
  std::lock_guard lock(tablesMutex_);
  return maps_;
}

profiles::KeyList CTarvixKeyboardDevice::assignments() const {
  std::lock_guard op(opMutex_);
  return assignments_;
}

profiles::KeyboardSystemSettings CTarvixKeyboardDevice::systemSettings() const {
  std::lock_guard op(opMutex_);
  return system_;
}

std::vector<uint8_t> CTarvixKeyboardDevice::effectCodes() const {
  std::lock_guard op(opMutex_);
  return effectCodes_;
}

keyboard::SettingsBlock CTarvixKeyboardDevice::lastSettingsBlock() const {
  // The last block the keyboard accepted or that readSettings read back.
  std::lock_guard lock(tablesMutex_);
  return lastBlock_;
}

}  // namespace zr::devices

/*
 * Implements the mouse model on top of ProfiledDevice. At attach it reads the mouse's device
 * information and button table. It keeps profile-backed copies of button assignments, DPI stages,
 * system words and lift-off corrections. It writes settings blocks, button tables, macro images
 * and fire-key images back over the command link, each through writeConfigured, which wraps one
 * write in begin and end configuration packets and rechecks the mouse's link status around it.
 * Model fields are guarded by stateMutex(). Most page edits change the model under that lock, save
 * the profile, release the lock and then write the current settings.
 */
#include "core/devices/mouse_device.h"

#include <algorithm>
#include <charconv>

#include "core/devices/light_effect_codes.h"
#include "core/devices/model_files.h"
#include "core/devices/screen_size.h"
#include "core/macro/fire_key_store.h"
#include "core/macro/macro_store.h"
#include "core/profiles/data_folders.h"
#include "core/protocol/result_codes.h"
#include "core/util/log.h"

namespace zr::devices {
namespace {

using protocol::kResultInvalidArgument;
using protocol::kResultNoReply;
using protocol::kResultOk;

constexpr uint8_t kReactiveLightMode = 6;
// Hardware profile numbers accepted by writeSettings and passed to readActiveSettings run from 0
// to this value.
constexpr int32_t kMaxHardwareProfile = 0x0F;
// High byte of a sync report code; handleDeviceSyncReport reads the rest of the code according to
// which of these two values it holds.
constexpr uint8_t kSyncProfileChange = 0x10;
constexpr uint8_t kSyncProfileAndStage = 0x11;

// Results of the macro download besides 0 and the excess count: the image could not be built
// from the files (the button table may still be written), or a packet failed.
constexpr int32_t kMacroImageUnavailable = -1;
constexpr int32_t kMacroTransferFailed = -2;

// Collapses any link failure into the single code that callers of writeMacros tell apart from
// kMacroImageUnavailable and from a positive excess count; the specific code is dropped here.
int32_t transferFailed(int32_t /*result*/) {
  return kMacroTransferFailed;
}

}  // namespace

// Every button starts without a hardware slot until readDeviceInfoAndButtons matches it. Without a
// stored screen size, a default-constructed ScreenSize is used.
CTarvixMouseDevice::CTarvixMouseDevice(hid::HidTransport& transport, lighting::Clock* clock)
    : ProfiledDevice(transport, clock, DeviceKind::Mouse,
                     std::make_unique<profiles::CMouseProfiledata>()) {
  setDeviceType(static_cast<int32_t>(hid::DeviceType::MouseCable));
  setKeyCount(static_cast<int32_t>(kMouseButtonCount));
  setLedCount(15);
  slotMap_.fill(kNoSlot);
  // The size the window last stored for the primary screen; the window also gives it with
  // setScreenSize once it runs.
  const ScreenSize screen = loadStoredScreenSize().value_or(ScreenSize{});
  screenWidth_ = screen.width;
  screenHeight_ = screen.height;
}

// Runs shutdown from the derived destructor, while the mouse members still exist; by the time a
// base destructor ran, they would already be destroyed.
CTarvixMouseDevice::~CTarvixMouseDevice() {
  shutdown();
}

std::unique_ptr<CTarvixUSBDevice> CTarvixMouseDevice::create(hid::HidTransport& transport,
                                                             lighting::Clock* clock) {
  return std::make_unique<CTarvixMouseDevice>(transport, clock);
}

// --- helpers -------------------------------------------------------------------------------------

bool CTarvixMouseDevice::mouseReachable() {
  return mouseReach() == kResultOk;
}

// Distinct from opened(): an open link can still report a status other than kResultOk, so callers
// test both.
int32_t CTarvixMouseDevice::mouseReach() {
  return commandLink().linkStatus();
}

// A closed link goes to fail as kResultNoReply; an open link whose status is not kResultOk goes to
// fail with that status code. Either way the operation name is passed along.
int32_t CTarvixMouseDevice::checkLink(std::string_view operation) {
  if (!commandLink().opened()) {
    return fail(operation, kResultNoReply);
  }
  if (const int32_t reach = mouseReach(); reach != kResultOk) {
    return fail(operation, reach);
  }
  return kResultOk;
}

void CTarvixMouseDevice::abandonConfiguration() {
  // Leaves the configuration state the begin packet entered; its own result changes nothing.
  if (commandLink().opened() && mouseReachable()) {
    commandLink().endConfiguration();
  }
}

// Runs one write between begin and end configuration packets, checking reachability after begin
// and again after the write. A failure before or during the write sends the end packet through
// abandonConfiguration. A reach failure after the write, or a failed end packet, returns without
// another end packet. The failing step's code goes through fail, named after the configuration
// packet, the operation or writeName.
int32_t CTarvixMouseDevice::writeConfigured(std::string_view operation, std::string_view writeName,
                                            const std::function<int32_t()>& write) {
  protocol::CommandLink& cmd = commandLink();
  int32_t result = cmd.beginConfiguration();
  if (result != kResultOk) {
    return fail("begin configuration", result);
  }
  if (const int32_t reach = mouseReach(); reach != kResultOk) {
    abandonConfiguration();
    return fail(operation, reach);
  }
  result = write();
  if (result != kResultOk) {
    abandonConfiguration();
    return fail(writeName, result);
  }
  if (const int32_t reach = mouseReach(); reach != kResultOk) {
    return fail(operation, reach);
  }
  result = cmd.endConfiguration();
  if (result != kResultOk) {
    return fail("end configuration", result);
  }
  return kResultOk;
}

// The cast matches the CMouseProfiledata object the constructor hands to ProfiledDevice.
profiles::CMouseProfiledata& CTarvixMouseDevice::mouseProfile() {
  return static_cast<profiles::CMouseProfiledata&>(profileData());
}

MouseEditResult CTarvixMouseDevice::editFailure(MouseEditStatus status, std::string reason) {
  MouseEditResult result;
  result.status = status;
  result.reason = std::move(reason);
  return result;
}

// Copies the profile's keys, stages, active stage, system words and corrections into the model
// fields that page edits and settingsBlock work from.
void CTarvixMouseDevice::takeProfileIntoModel() {
  profiles::CMouseProfiledata& profile = mouseProfile();
  assignments_ = profile.GetKeyList();
  stages_ = profile.GetDpiStages();
  activeStage_ = profile.GetActiveStage();
  systemWords_ = profile.GetSystemStages();
  corrections_ = profile.GetCorrectList();
}

// --- attach ----------------------------------------------------------------------------------

int32_t CTarvixMouseDevice::readDeviceInfoAndButtons() {
  {
    // Nothing of an earlier attach survives: a failed read leaves no stale slots behind.
    std::lock_guard lock(stateMutex());
    slotMap_.fill(kNoSlot);
    buttonTable_.fill(0);
    buttonTableRead_ = false;
    buttonSlots_ = 0;
  }
  const int32_t link = checkLink("attach");
  if (link != kResultOk) {
    return link;
  }
  protocol::CommandLink& cmd = commandLink();
  // Device information and the button table are read inside one configuration session, and any
  // read failure ends that session through abandonConfiguration.
  int32_t result = cmd.beginConfiguration();
  if (result != kResultOk) {
    return fail("begin configuration", result);
  }
  std::array<uint8_t, protocol::kDeviceInfoSize> info{};
  result = cmd.readDeviceInfo(info);
  if (result != kResultOk) {
    abandonConfiguration();
    return fail("read device information", result);
  }
  {
    std::lock_guard lock(stateMutex());
    // Device information is kept even if the table read below fails, so dpiScale can still use it.
    deviceInfo_ = info;
  }
  // Each slot takes 3 bytes; e.g. 20 slots give 60 bytes. The slot count is one byte, so up to 255
  // slots (765 bytes) can be reported, and the length is checked against the buffer before any
  // read.
  const int32_t slots = info[kInfoButtonSlots];
  const std::size_t length = 3 * static_cast<std::size_t>(slots);
  if (length > kMaxButtonTableBytes) {
    abandonConfiguration();
    return fail("read button table (more than 512 bytes)", kResultInvalidArgument);
  }
  std::array<uint8_t, kMaxButtonTableBytes> table{};
  // With zero slots no table packet is sent, and the empty table still counts as read.
  if (length > 0) {
    cmd.setDataLength(static_cast<int>(length));
    result = cmd.readKeyTable(std::span<uint8_t>(table.data(), length));
    if (result != kResultOk) {
      abandonConfiguration();
      return fail("read button table", result);
    }
  }
  {
    std::lock_guard lock(stateMutex());
    buttonTable_ = table;
    buttonTableRead_ = true;
    buttonSlots_ = slots;
    // Each known button is given the first slot whose 3 bytes equal its default code. A button
    // whose default code appears in no slot keeps kNoSlot.
    for (std::size_t button = 0; button < kMouseButtonCount; ++button) {
      const ButtonCode& code = kMouseButtonDefaults[button];
      for (int32_t slot = 0; slot < slots; ++slot) {
        const auto at = static_cast<std::size_t>(3 * slot);
        if (std::equal(code.begin(), code.end(), table.begin() + static_cast<std::ptrdiff_t>(at))) {
          slotMap_[button] = slot;
          break;
        }
      }
    }
  }
  // A failed end packet returns an error even though the table and the slot map have already been
  // stored.
  result = cmd.endConfiguration();
  if (result != kResultOk) {
    return fail("end configuration", result);
  }
  return kResultOk;
}

int32_t CTarvixMouseDevice::onAttached() {
  // The profile is loaded and the page refreshed even when the device read fails. The read error
  // takes precedence in the result; otherwise the load result is returned.
  const int32_t read = readDeviceInfoAndButtons();
  const int32_t loaded = loadProfile();
  refreshPage();
  return read != kResultOk ? read : loaded;
}

// --- profile -----------------------------------------------------------------------------------

MouseEditResult CTarvixMouseDevice::ensureProfileLoaded() {
  if (loadProfileIfNeeded() != kResultOk) {
    return editFailure(MouseEditStatus::NoProfile, "the mouse profile could not be loaded");
  }
  return {};
}

// Macro names are collected before stateMutex is taken. An empty data folder leaves the list
// empty.
int32_t CTarvixMouseDevice::reloadNameLists() {
  ProfiledDevice::reloadNameLists();
  std::vector<std::string> names;
  const std::filesystem::path folder = userDataFolder();
  if (!folder.empty()) {
    for (const macro::MacroEntry& entry : macro::MacroStore(folder).list()) {
      names.push_back(entry.name);
    }
  }
  std::lock_guard lock(stateMutex());
  macroNames_ = std::move(names);
  return kResultOk;
}

// --- settings block ----------------------------------------------------------------------------

MouseSettingsBlock CTarvixMouseDevice::settingsBlock(int32_t flag, int32_t width,
                                                     int32_t height) const {
  // lightInfo is read before the lock is taken; the block is then built from a snapshot of the
  // model fields taken under stateMutex.
  const profiles::LightInfoRecord light = lightInfo();
  std::lock_guard lock(stateMutex());
  MouseSettingsSource source;
  source.light = light;
  source.effectCodes = heldEffectCodes();
  source.system = systemWords_;
  source.activeStage = activeStage_;
  source.stages = stages_;
  source.corrections = corrections_;
  source.flag = flag;
  source.width = width;
  source.height = height;
  return buildMouseSettingsBlock(source);
}

int32_t CTarvixMouseDevice::writeSettings(int32_t profile, int32_t /*value*/, int32_t flag,
                                          int32_t width, int32_t height) {
  if (profile < 0 || profile > kMaxHardwareProfile) {
    return fail("write settings (profile out of range)", kResultInvalidArgument);
  }
  if (width <= 0 || height <= 0) {
    // A caller that knows no screen (the shared profile application passes zeros): the block
    // carries the screen size the model was given and the flag every page caller sets.
    std::lock_guard lock(stateMutex());
    flag = 1;
    width = screenWidth_;
    height = screenHeight_;
  }
  // The block is built from the model's current state before the link is checked.
  const MouseSettingsBlock block = settingsBlock(flag, width, height);
  const int32_t link = checkLink("write settings");
  if (link != kResultOk) {
    return link;
  }
  return writeConfigured("write settings", "write settings block", [&] {
    // Each hardware profile's block sits kMouseProfileSpacing apart; e.g. profile 0 is written at
    // offset 0 and profile 3 at 3 × kMouseProfileSpacing.
    return commandLink().writeBlock(block, static_cast<uint16_t>(profile * kMouseProfileSpacing));
  });
}

// These values feed writeCurrentSettings, and writeSettings whenever it is given no screen size.
// Zero or negative values are stored unchanged.
void CTarvixMouseDevice::setScreenSize(int32_t width, int32_t height) {
  std::lock_guard lock(stateMutex());
  screenWidth_ = width;
  screenHeight_ = height;
}

int32_t CTarvixMouseDevice::writeCurrentSettings() {
  int32_t width = 0;
  int32_t height = 0;
  {
    std::lock_guard lock(stateMutex());
    width = screenWidth_;
    height = screenHeight_;
  }
  // Always hardware profile 0 with flag 1. If the stored size is zero, writeSettings falls back to
  // these same stored values.
  return writeSettings(0, 0, 1, width, height);
}

// --- read-back ---------------------------------------------------------------------------------

int32_t CTarvixMouseDevice::readSettings() {
  setSynchronised(false);
  if (!ensureProfileLoaded().ok()) {
    return fail("read settings (no profile)", kResultNoReply);
  }
  std::array<uint8_t, kMouseReadBackSize> block{};
  uint8_t active = 0;
  // readActiveSettings reports the active hardware profile through active, which is written into
  // byte 0 before the block is kept.
  const int32_t result =
      readActiveSettings(block, kMaxHardwareProfile, kMouseProfileSpacing, &active);
  if (result != kResultOk) {
    return result;
  }
  block[0] = active;

  profiles::LightInfoRecord light = lightInfo();
  {
    std::lock_guard lock(stateMutex());
    // The effect byte is mapped back to a light mode through the held effect codes. A code with no
    // match is kept as the mode number itself.
    light.mode = modeForEffectCode(block[kMouseByteEffect], heldEffectCodes())
                     .value_or(block[kMouseByteEffect]);
    // Bytes used as levels or indices are taken only when in range.
    if (block[kMouseByteBrightness] <= profiles::kLightLevelMax) {
      light.brightness = block[kMouseByteBrightness];
    }
    if (block[kMouseByteSpeed] <= profiles::kLightLevelMax) {
      // The speed byte is inverted; e.g. with a level maximum of L, a byte of 1 becomes L − 1 and
      // a byte of 0 becomes L.
      light.speed = static_cast<uint8_t>(profiles::kLightLevelMax - block[kMouseByteSpeed]);
    }
    light.multiColor = block[kMouseByteMultiColour] != 0 ? 1 : 0;
    light.red = block[kMouseByteRed];
    light.green = block[kMouseByteRed + 1];
    light.blue = block[kMouseByteRed + 2];
    // An out-of-range stage byte leaves the active stage as it was.
    if (block[kMouseByteActiveStage] < kMouseStageCount) {
      activeStage_ = block[kMouseByteActiveStage];
      mouseProfile().SetActiveStage(activeStage_);
    }
    mouseProfile().SetLightInfo(light);
    keepReadBack(block);
  }
  takeReadBackLighting(active, light);
  // The read-back is saved to the profile and the save result is returned; the refresh report and
  // the page refresh happen whatever that result is.
  const int32_t saved = saveProfile();
  reportRefresh(RefreshKind::SettingsReadBack);
  refreshPage();
  return saved;
}

int32_t CTarvixMouseDevice::onSyncRequest() {
  return readSettings();
}

// --- buttons and macros --------------------------------------------------------------------------

std::vector<uint8_t> CTarvixMouseDevice::macroNumbersInUse(std::size_t macroCount) const {
  // Collects distinct macro numbers in button order, keeping only buttons with a hardware slot
  // whose macro number is below macroCount. It reads slotMap_ and assignments_ without locking, so
  // listMacrosUsed calls it under stateMutex.
  std::vector<uint8_t> numbers;
  for (std::size_t button = 0; button < kMouseButtonCount && button < assignments_.size();
       ++button) {
    if (slotMap_[button] == kNoSlot) {
      continue;
    }
    const profiles::KeyAssignmentRecord& record = assignments_[button];
    if (record.playsMacro() && record.macroNumber() < macroCount &&
        std::find(numbers.begin(), numbers.end(), record.macroNumber()) == numbers.end()) {
      numbers.push_back(record.macroNumber());
    }
  }
  return numbers;
}

std::vector<std::string> CTarvixMouseDevice::listMacrosUsed() {
  bool tableRead = false;
  {
    std::lock_guard lock(stateMutex());
    tableRead = buttonTableRead_;
  }
  // Only buttons with a hardware slot can play a macro, and the slots come from the mouse's
  // own button table: before it has been read every button would count as slotless and the
  // list would be empty, so the macros would never reach the mouse.
  if (!tableRead && commandLink().opened() && readDeviceInfoAndButtons() != kResultOk) {
    return {};
  }
  std::string error;
  const std::optional<std::size_t> count = macroCount(userDataFolder(), &error);
  if (!count) {
    log::warning("mouse: " + error);
    return {};
  }
  std::lock_guard lock(stateMutex());
  std::vector<std::string> list;
  for (uint8_t number : macroNumbersInUse(*count)) {
    // Numbers are returned as decimal text, the form writeMacros parses back.
    list.push_back(std::to_string(number));
  }
  return list;
}

int32_t CTarvixMouseDevice::writeKeyTable(
    int32_t profile, std::span<const profiles::KeyAssignmentRecord> assignments) {
  if (profile != 0) {
    return fail("write button table (profile must be 0)", kResultInvalidArgument);
  }
  const int32_t link = checkLink("write button table");
  if (link != kResultOk) {
    return link;
  }
  bool tableRead = false;
  {
    std::lock_guard lock(stateMutex());
    tableRead = buttonTableRead_;
  }
  if (!tableRead) {
    // Untouched slots keep the mouse's own codes, so the table is read first.
    const int32_t read = readDeviceInfoAndButtons();
    if (read != kResultOk) {
      return read;
    }
  }
  protocol::CommandLink& cmd = commandLink();
  std::array<uint8_t, protocol::kDeviceInfoSize> info{};
  // Device information is read again, so a slot count that changed since the table was read is
  // caught by the size check below.
  int32_t result = cmd.readDeviceInfo(info);
  if (result != kResultOk) {
    return fail("read device information", result);
  }
  const int32_t slots = info[kInfoButtonSlots];
  const std::size_t length = 3 * static_cast<std::size_t>(slots);
  if (length > kMaxButtonTableBytes) {
    return fail("write button table (more than 512 bytes)", kResultInvalidArgument);
  }
  std::string error;
  const std::optional<std::size_t> macros = macroCount(userDataFolder(), &error);
  if (!macros) {
    // Said once, with the reason; nothing was sent.
    reportProblem("write button table", error);
    return kResultInvalidArgument;
  }
  std::array<uint8_t, kMaxButtonTableBytes> buffer{};
  {
    std::lock_guard lock(stateMutex());
    // A table of another size than the one read would be written from the wrong image.
    if (!buttonTableRead_ || slots != buttonSlots_) {
      return fail("write button table (the button table changed size)", kResultInvalidArgument);
    }
    // The buffer starts from the mouse's own codes, so slots with no mapped button keep them.
    std::copy_n(buttonTable_.begin(), length, buffer.begin());
    std::vector<uint8_t> distinct;
    for (std::size_t button = 0; button < kMouseButtonCount && button < assignments.size();
         ++button) {
      const int32_t slot = slotMap_[button];
      if (slot == kNoSlot || slot >= slots) {
        continue;
      }
      profiles::KeyAssignmentRecord record = assignments[button];
      // Macros are renumbered densely in order of first use, the same button order in which
      // macroNumbersInUse collects them; e.g. buttons playing macros 4, 2, 4 become 0, 1, 0.
      if (record.playsMacro()) {
        if (record.macroNumber() < *macros) {
          auto found = std::find(distinct.begin(), distinct.end(), record.macroNumber());
          if (found == distinct.end()) {
            distinct.push_back(record.macroNumber());
            found = distinct.end() - 1;
          }
          record.setMacroNumber(static_cast<uint8_t>(found - distinct.begin()));
        } else {
          // A reference past the end of the macro list falls back to the button's default.
          record.restoreDefault();
        }
      }
      // Bytes 2 to 4 of the record are the 3 table bytes of its slot; e.g. slot 5 is written at
      // buffer offset 15.
      std::copy_n(record.bytes.begin() + 2, 3,
                  buffer.begin() + static_cast<std::ptrdiff_t>(3 * slot));
    }
  }
  if (const int32_t reach = mouseReach(); reach != kResultOk) {
    return fail("write button table", reach);
  }
  return writeConfigured("write button table", "write button table", [&] {
    cmd.setDataLength(static_cast<int>(length));
    // A zero-length table still sets the data length inside the session but sends no table packet.
    if (length == 0) {
      return kResultOk;
    }
    return cmd.writeKeyTable(std::span<const uint8_t>(buffer.data(), length), 0);
  });
}

// The assignments are copied under the lock, and the copy is what gets written.
int32_t CTarvixMouseDevice::writeKeyTableForProfile(int32_t profile) {
  const profiles::KeyList list = assignments();
  return writeKeyTable(profile, list);
}

// Returns 0 when nothing needed sending or the image was written, and kMacroImageUnavailable when
// a number, the folder or the image is unusable. It returns kMacroTransferFailed when a link step
// fails, and a positive excess count when the image does not fit.
int32_t CTarvixMouseDevice::writeMacros(std::span<const std::string> macroList) {
  std::vector<std::size_t> numbers;
  for (const std::string& text : macroList) {
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Each entry must be plain decimal filling the whole string and at most 255; e.g. "12" passes,
    // while "12a", "-1" and "300" are rejected.
    if (error != std::errc() || end != text.data() + text.size() || number > 0xFF) {
      reportFailure("write macros (bad macro number)", kResultInvalidArgument);
      return kMacroImageUnavailable;
    }
    numbers.push_back(number);
  }
  // An empty list returns before the link is touched.
  if (numbers.empty()) {
    return 0;
  }
  const int32_t link = checkLink("write macros");
  if (link != kResultOk) {
    return transferFailed(link);
  }
  protocol::CommandLink& cmd = commandLink();
  std::array<uint8_t, protocol::kDeviceInfoSize> info{};
  int32_t result = cmd.readDeviceInfo(info);
  if (result != kResultOk) {
    return transferFailed(fail("read device information", result));
  }
  // Capacity comes from the device: kMacroUnitBytes times the unit count in its device
  // information.
  const std::size_t capacity = kMacroUnitBytes * info[kInfoMacroUnits];
  const std::filesystem::path folder = userDataFolder();
  if (folder.empty()) {
    fail("write macros (no data folder)", kResultInvalidArgument);
    return kMacroImageUnavailable;
  }
  const macro::MacroStore store(folder);
  const macro::StoredMacroImage built = macro::buildStoredMacroImage(store, numbers, capacity);
  if (!built.ok) {
    reportProblem("write macros", built.error);
    return kMacroImageUnavailable;
  }
  if (built.image.status != macro::MacroImageStatus::Ok) {
    // Too large: nothing is sent; the caller reports how many events are too many.
    return static_cast<int32_t>(
        std::max<std::size_t>(macro::macroImageExcess(built.image.length, capacity), 1));
  }
  if (const int32_t reach = mouseReach(); reach != kResultOk) {
    return transferFailed(fail("write macros", reach));
  }
  result = writeConfigured("write macros", "write macro image",
                           [&] { return cmd.writeMacroImage(built.image.bytes); });
  if (result != kResultOk) {
    return transferFailed(result);
  }
  return 0;
}

int32_t CTarvixMouseDevice::writeFireKeys() {
  const std::filesystem::path folder = userDataFolder();
  if (folder.empty()) {
    return fail("write fire keys (no data folder)", kResultInvalidArgument);
  }
  macro::FireKeyStore store(folder, profiles::programDataFolder());
  // Missing fire-key files are only logged. The image is built from whatever the store then holds,
  // and an image that is not ok is rejected before the link is checked.
  if (const macro::Outcome ensured = store.ensureFiles(); !ensured) {
    log::warning("mouse: fire-key files: " + ensured.error);
  }
  const macro::MacroImage image = store.image();
  if (!image.ok()) {
    return fail("write fire keys (image too long)", kResultInvalidArgument);
  }
  const int32_t link = checkLink("write fire keys");
  if (link != kResultOk) {
    return link;
  }
  return writeConfigured("write fire keys", "write fire-key image",
                         [&] { return commandLink().writeFireKeyImage(image.bytes); });
}

// Resets every assignment whose macro number lies past the end of the current macro list to its
// default. The profile is saved and the page refreshed only when something changed.
int32_t CTarvixMouseDevice::validateMacroReferences() {
  reloadNameLists();
  std::string error;
  const std::optional<std::size_t> count = macroCount(userDataFolder(), &error);
  if (!count) {
    // An unreadable list says nothing about which macros exist: leave the buttons alone.
    log::warning("mouse: " + error);
    return kResultNoReply;
  }
  bool changed = false;
  {
    std::lock_guard lock(stateMutex());
    for (profiles::KeyAssignmentRecord& record : assignments_) {
      if (record.playsMacro() && record.macroNumber() >= *count) {
        record.restoreDefault();
        changed = true;
      }
    }
    if (changed) {
      profileData().SetKeyList(assignments_);
    }
  }
  if (!changed) {
    return kResultOk;
  }
  const int32_t saved = saveProfile();
  refreshPage();
  return saved;
}

// --- power and link ------------------------------------------------------------------------------

int32_t CTarvixMouseDevice::isLinkUp() {
  // Returns 1 only through a receiver on an open link whose query succeeds; a cable connection
  // always gives 0.
  if (commandLink().receiverMode() && commandLink().opened()) {
    return commandLink().queryLink() ? 1 : 0;
  }
  return 0;
}

// --- sync codes ----------------------------------------------------------------------------------

void CTarvixMouseDevice::setActiveHardwareProfile(int32_t profile) {
  setHardwareProfile(profile);
}

void CTarvixMouseDevice::setKeyReactionHandler(std::function<void()> handler) {
  std::lock_guard lock(stateMutex());
  keyReaction_ = std::move(handler);
}

// Acts only in the light mode numbered kReactiveLightMode. The handler is copied under the lock
// and called outside it, so it can call back into the model without blocking on stateMutex.
void CTarvixMouseDevice::startReactiveResponse() {
  if (lightInfo().mode != kReactiveLightMode) {
    return;
  }
  std::function<void()> handler;
  {
    std::lock_guard lock(stateMutex());
    handler = keyReaction_;
  }
  if (handler) {
    handler();
  }
}

// The high byte selects the report. The low nibble is the hardware profile and, for
// kSyncProfileAndStage, the next nibble is the stage; e.g. 0x1123 gives profile 3 and stage 2,
// while 0x1023 gives profile 3 and no stage.
void CTarvixMouseDevice::handleDeviceSyncReport(uint16_t code) {
  const auto kind = static_cast<uint8_t>(code >> 8);
  if ((kind != kSyncProfileChange && kind != kSyncProfileAndStage) || !commandLink().opened()) {
    return;
  }
  const int32_t profile = code & 0x0F;
  const int32_t stage = kind == kSyncProfileAndStage ? (code >> 4 & 0x0F) : -1;
  // Captures only profile and stage by value, and reaches the mouse through the model argument
  // rather than through this.
  run([profile, stage](CTarvixUSBDevice& model) {
    auto& mouse = static_cast<CTarvixMouseDevice&>(model);
    mouse.setActiveHardwareProfile(profile);
    // A stage outside 0 to kMouseStageCount − 1 is ignored; the profile is still applied.
    if (stage >= 0 && static_cast<std::size_t>(stage) < kMouseStageCount) {
      std::lock_guard lock(mouse.stateMutex());
      mouse.activeStage_ = stage;
    }
    mouse.refreshPage();
  });
}

// --- page edits ----------------------------------------------------------------------------------

MouseEditResult CTarvixMouseDevice::commitEdit(std::unique_lock<std::mutex>& lock) {
  // Saves while the caller's lock is still held, then unlocks before writeCurrentSettings, which
  // takes stateMutex itself. A save failure skips the device write; a write failure keeps the link
  // code in writeResult.
  const profiles::WriteResult written = profileData().SaveProfile();
  lock.unlock();
  if (!written) {
    // The command says the save failed and why; the observer hears no link code for it.
    return editFailure(MouseEditStatus::SaveFailed,
                       "the profile could not be saved: " + written.error);
  }
  const int32_t result = writeCurrentSettings();
  if (result != kResultOk) {
    MouseEditResult failed =
        editFailure(MouseEditStatus::WriteFailed,
                    "the settings did not reach the mouse: " + describeFailure(result));
    failed.writeResult = result;
    return failed;
  }
  return {};
}

MouseEditResult CTarvixMouseDevice::checkStageEdit(int stage) {
  if (stage < 0 || static_cast<std::size_t>(stage) >= kMouseStageCount) {
    return editFailure(MouseEditStatus::BadStage, "the stage must be 0 to 4");
  }
  return ensureProfileLoaded();
}

// Grows the stage list so the index exists, with the new entries value-initialised. Its callers
// here hold stateMutex.
profiles::DpiStage& CTarvixMouseDevice::stageForEdit(int stage) {
  const auto index = static_cast<std::size_t>(stage);
  if (stages_.size() <= index) {
    stages_.resize(index + 1);
  }
  return stages_[index];
}

MouseEditResult CTarvixMouseDevice::setStageSensitivity(int stage, int32_t slider) {
  if (MouseEditResult checked = checkStageEdit(stage); !checked.ok()) {
    return checked;
  }
  // dpiScale locks stateMutex itself, so it is read before the lock is taken here.
  const int32_t maxSlider = dpiScale().maxSlider();
  std::unique_lock lock(stateMutex());
  // The slider is clamped into 0..maxSlider; e.g. 500 with maxSlider 200 stores 200, and −5 stores
  // 0.
  stageForEdit(stage).x = static_cast<uint16_t>(std::clamp(slider, 0, maxSlider));
  mouseProfile().SetDpiStages(stages_);
  return commitEdit(lock);
}

MouseEditResult CTarvixMouseDevice::setStageDpi(int stage, int64_t dpi) {
  const DpiScale scale = dpiScale();
  if (scale.step == 0) {
    // Without a step every typed value would land on some other position and be written as
    // a DPI the user did not ask for.
    return editFailure(MouseEditStatus::NoDpiScale,
                       "the mouse reports a DPI step of 0, so a DPI value cannot be set; "
                       "nothing was changed");
  }
  return setStageSensitivity(stage, dpiToSlider(scale, dpi));
}

MouseEditResult CTarvixMouseDevice::setStageEnabled(int stage, bool enabled) {
  if (MouseEditResult checked = checkStageEdit(stage); !checked.ok()) {
    return checked;
  }
  std::unique_lock lock(stateMutex());
  profiles::DpiStage& target = stageForEdit(stage);
  // Switching a stage off is refused when it is the active stage or the only enabled one among the
  // first kMouseStageCount stages. Switching a stage on, or switching off a stage that is already
  // off, passes.
  if (!enabled && target.enabled != 0) {
    if (stage == activeStage_) {
      return editFailure(MouseEditStatus::ActiveStage,
                         "the active stage cannot be switched off; choose another stage first");
    }
    const auto enabledCount = std::count_if(
        stages_.begin(),
        stages_.begin() + static_cast<std::ptrdiff_t>(std::min(stages_.size(), kMouseStageCount)),
        [](const profiles::DpiStage& s) { return s.enabled != 0; });
    if (enabledCount <= 1) {
      return editFailure(MouseEditStatus::LastEnabled,
                         "the last enabled stage cannot be switched off");
    }
  }
  target.enabled = enabled ? 1 : 0;
  mouseProfile().SetDpiStages(stages_);
  return commitEdit(lock);
}

MouseEditResult CTarvixMouseDevice::setActiveStage(int stage) {
  if (MouseEditResult checked = checkStageEdit(stage); !checked.ok()) {
    return checked;
  }
  std::unique_lock lock(stateMutex());
  activeStage_ = stage;
  mouseProfile().SetActiveStage(stage);
  // Choosing the active stage stores every stage's slider value, adding missing stages.
  if (stages_.size() < kMouseStageCount) {
    stages_.resize(kMouseStageCount);
  }
  mouseProfile().SetDpiStages(stages_);
  return commitEdit(lock);
}

MouseEditResult CTarvixMouseDevice::setStageColour(int stage, uint8_t red, uint8_t green,
                                                   uint8_t blue) {
  if (MouseEditResult checked = checkStageEdit(stage); !checked.ok()) {
    return checked;
  }
  std::unique_lock lock(stateMutex());
  profiles::DpiStage& target = stageForEdit(stage);
  target.red = red;
  target.green = green;
  target.blue = blue;
  mouseProfile().SetDpiStages(stages_);
  return commitEdit(lock);
}

MouseEditResult CTarvixMouseDevice::setReportRate(int index) {
  if (index < 0 || index >= kMouseReportRates) {
    return editFailure(MouseEditStatus::BadValue, "the report-rate index must be 0 to 4");
  }
  if (MouseEditResult loaded = ensureProfileLoaded(); !loaded.ok()) {
    return loaded;
  }
  std::unique_lock lock(stateMutex());
  // The rate index occupies bits 16 to 23 of word c; e.g. index 3 with c = 0x12AB34CD gives
  // 0x120334CD.
  systemWords_.c = (systemWords_.c & 0xFF00FFFFU) | static_cast<uint32_t>(index) << 16;
  mouseProfile().SetSystemStages(systemWords_);
  return commitEdit(lock);
}

MouseEditResult CTarvixMouseDevice::setLiftOff(int index) {
  if (MouseEditResult loaded = ensureProfileLoaded(); !loaded.ok()) {
    return loaded;
  }
  std::unique_lock lock(stateMutex());
  // SetCorrectSelect decides which indices exist. The model's correction list is refreshed from
  // the profile only after it accepts.
  if (index < 0 || !mouseProfile().SetCorrectSelect(static_cast<std::size_t>(index))) {
    return editFailure(MouseEditStatus::BadValue, "the profile has no such lift-off entry");
  }
  corrections_ = mouseProfile().GetCorrectList();
  return commitEdit(lock);
}

MouseEditResult CTarvixMouseDevice::setPointerSettings(
    const profiles::MouseSystemSettings& settings) {
  if (MouseEditResult loaded = ensureProfileLoaded(); !loaded.ok()) {
    return loaded;
  }
  std::unique_lock lock(stateMutex());
  profiles::MouseSystemSettings stored = settings;
  // The report rate is kept from the current system words, so these settings never change it;
  // setReportRate is the path for that.
  stored.reportRate = profiles::MouseSystemSettings::fromWords(systemWords_).reportRate;
  systemWords_ = stored.toWords();
  mouseProfile().SetSystemStages(systemWords_);
  // Saved under the lock and, unlike commitEdit, not written to the mouse.
  const profiles::WriteResult written = profileData().SaveProfile();
  if (!written) {
    return editFailure(MouseEditStatus::SaveFailed,
                       "the profile could not be saved: " + written.error);
  }
  return {};
}

// --- state ---------------------------------------------------------------------------------------

std::optional<std::array<uint8_t, protocol::kDeviceInfoSize>> CTarvixMouseDevice::deviceInfo()
    const {
  std::lock_guard lock(stateMutex());
  return deviceInfo_;
}

DpiScale CTarvixMouseDevice::dpiScale() const {
  std::lock_guard lock(stateMutex());
  // Without device information the scale is a default DpiScale.
  return deviceInfo_ ? DpiScale::fromDeviceInfo(*deviceInfo_) : DpiScale{};
}

std::array<int32_t, kMouseButtonCount> CTarvixMouseDevice::buttonSlotMap() const {
  std::lock_guard lock(stateMutex());
  return slotMap_;
}

int32_t CTarvixMouseDevice::buttonSlotCount() const {
  std::lock_guard lock(stateMutex());
  return buttonSlots_;
}

std::vector<uint8_t> CTarvixMouseDevice::buttonTable() const {
  std::lock_guard lock(stateMutex());
  // Returns only the 3 × buttonSlots_ bytes read from the mouse; this is empty before a read, or
  // after an attach that cleared the state and then failed.
  return {buttonTable_.begin(),
          buttonTable_.begin() + static_cast<std::ptrdiff_t>(3 * buttonSlots_)};
}

bool CTarvixMouseDevice::setAssignment(std::size_t button, uint32_t code) {
  std::lock_guard lock(stateMutex());
  // An out-of-range button returns false. Otherwise the profile's key list is updated, but nothing
  // here saves the profile or writes to the mouse.
  if (button >= assignments_.size()) {
    return false;
  }
  assignments_[button].setCurrentCode(code);
  profileData().SetKeyList(assignments_);
  return true;
}

profiles::KeyList CTarvixMouseDevice::assignments() const {
  std::lock_guard lock(stateMutex());
  return assignments_;
}

std::vector<profiles::DpiStage> CTarvixMouseDevice::dpiStages() const {
  std::lock_guard lock(stateMutex());
  return stages_;
}

int CTarvixMouseDevice::activeStage() const {
  std::lock_guard lock(stateMutex());
  return activeStage_;
}

profiles::SystemWords CTarvixMouseDevice::systemWords() const {
  std::lock_guard lock(stateMutex());
  return systemWords_;
}

std::vector<profiles::CorrectionEntry> CTarvixMouseDevice::corrections() const {
  std::lock_guard lock(stateMutex());
  return corrections_;
}

std::vector<std::string> CTarvixMouseDevice::macroNames() const {
  std::lock_guard lock(stateMutex());
  return macroNames_;
}

}  // namespace zr::devices

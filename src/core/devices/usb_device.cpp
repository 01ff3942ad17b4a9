/*
 * Holds the shared state of one device model (its links, configuration, LED buffers, reactive
 * arrays and last lighting frame), each group behind its own mutex or in atomics, so the
 * listeners, the worker and the lighting scheduler can all touch it. Sync codes flow from the two
 * auxiliary listeners into receiveSyncCode, which records them and calls handleSyncCode; that
 * either arms a read-back timer or posts work onto the worker. renderLighting turns the LED buffer
 * into a frame for the command link. Most device operations here are empty defaults for derived
 * models to override. Failures go to the observer through describeFailure.
 */
#include "core/devices/usb_device.h"

#include <algorithm>

#include "core/lighting/reactive.h"
#include "core/profiles/data_folders.h"
#include "core/protocol/result_codes.h"
#include "core/util/log.h"
#include "core/util/thread_name.h"

namespace zr::devices {
namespace {

// Shared by every model in the process and written only for keyboard device types, so the last
// writer wins whichever keyboard it came from.
std::atomic<uint16_t> gLastSyncCode{0};

bool isReceiverType(int32_t type) {
  return type == static_cast<int32_t>(hid::DeviceType::MouseReceiver) ||
         type == static_cast<int32_t>(hid::DeviceType::KeyboardReceiver);
}

bool isKeyboardType(int32_t type) {
  return type == static_cast<int32_t>(hid::DeviceType::KeyboardCable) ||
         type == static_cast<int32_t>(hid::DeviceType::KeyboardReceiver);
}

bool isMouseType(int32_t type) {
  return type == static_cast<int32_t>(hid::DeviceType::MouseCable) ||
         type == static_cast<int32_t>(hid::DeviceType::MouseReceiver);
}

// Style 0 gives Reaction, style 29 gives Music, and every other value, negatives included, gives
// Ripple.
lighting::FadeStyle fadeStyleOf(int32_t style) {
  if (style == 0) {
    return lighting::FadeStyle::Reaction;
  }
  if (style == 29) {
    return lighting::FadeStyle::Music;
  }
  return lighting::FadeStyle::Ripple;
}

}  // namespace

uint16_t lastSyncCode() {
  return gLastSyncCode.load(std::memory_order_acquire);
}

// Each listener's callback captures this and tags its codes with its connection, so one
// receiveSyncCode can tell cable from receiver. The callbacks may fire only after the listener
// starts, which happens in openAuxiliary.
CTarvixUSBDevice::CTarvixUSBDevice(hid::HidTransport& transport, lighting::Clock* clock)
    : transport_(transport),
      commandLink_(transport),
      auxLink_(transport),
      cableListener_(auxLink_.cableDevice(),
                     [this](uint16_t code) { receiveSyncCode(code, SyncSource::Cable); }),
      receiverListener_(auxLink_.receiverDevice(),
                        [this](uint16_t code) { receiveSyncCode(code, SyncSource::Receiver); }),
      worker_("device", clock) {}

CTarvixUSBDevice::~CTarvixUSBDevice() {
  // Runs shutdown here as well; call_once makes a second run, after a derived destructor's call, a
  // no-op.
  shutdown();
}

void CTarvixUSBDevice::shutdown() {
  // The order matters: the command link closes before the worker stops, and the listeners stop
  // before the auxiliary devices close, so no listener is still reading a device that has already
  // been closed.
  std::call_once(shutdownOnce_, [this] {
    // Closing first releases an exchange in progress, so the worker ends promptly.
    commandLink_.closeDevices();
    worker_.stop();
    cableListener_.stop();
    receiverListener_.stop();
    cableAuxOpen_.store(false);
    receiverAuxOpen_.store(false);
    auxLink_.closeDevices();
  });
}

// --- links -------------------------------------------------------------------------------------

void CTarvixUSBDevice::bindSlot(const hid::DeviceSlot& slot) {
  {
    std::lock_guard lock(configMutex_);
    // The slot is written under configMutex_ and the two atomics afterwards, so a reader can
    // briefly see the new slot next to the old type and role.
    boundSlot_ = slot;
  }
  deviceType_.store(slot.deviceType, std::memory_order_release);
  role_.store(slot.role, std::memory_order_release);
}

hid::DeviceSlot CTarvixUSBDevice::boundSlot() const {
  std::lock_guard lock(configMutex_);
  return boundSlot_;
}

bool CTarvixUSBDevice::openAuxiliary(const std::string& path, int32_t type) {
  std::lock_guard guard(auxMutex_);
  // Receiver types (6, 9) pick the receiver listener, device, flag and auxLock; every other type,
  // unknown values included, picks the cable set and ioLock.
  const bool receiver = isReceiverType(type);
  AuxListener& listener = receiver ? receiverListener_ : cableListener_;
  hid::HidDevice& device = receiver ? auxLink_.receiverDevice() : auxLink_.cableDevice();
  std::atomic<bool>& flag = receiver ? receiverAuxOpen_ : cableAuxOpen_;
  // A listener left from an earlier open (even one whose open failed) ends first.
  listener.stop();
  bool opened = false;
  {
    std::lock_guard lock(receiver ? auxLink_.auxLock() : auxLink_.ioLock());
    // Closing first gives a fresh handle even when the same path is opened again. The flag is
    // stored under the same lock as the open, so auxiliaryOpen matches the device state.
    device.close();
    opened = device.open(path, hid::OpenAccess::ReadWrite);
    flag.store(opened, std::memory_order_release);
  }
  if (opened) {
    listener.start();
  } else {
    // A failed open leaves the listener stopped and the flag false, and is reported with the
    // no-reply code.
    reportFailure("open auxiliary interface", protocol::kResultNoReply);
  }
  return opened;
}

bool CTarvixUSBDevice::reopenAuxiliary(const std::string& path, int32_t type) {
  // Close and open each take auxMutex_ on their own, so another thread can act on the connection
  // between the two calls.
  closeAuxiliary(type);
  return openAuxiliary(path, type);
}

void CTarvixUSBDevice::closeAuxiliary(int32_t type) {
  std::lock_guard guard(auxMutex_);
  const bool receiver = isReceiverType(type);
  AuxListener& listener = receiver ? receiverListener_ : cableListener_;
  hid::HidDevice& device = receiver ? auxLink_.receiverDevice() : auxLink_.cableDevice();
  std::atomic<bool>& flag = receiver ? receiverAuxOpen_ : cableAuxOpen_;
  // The listener is stopped whatever the flag says: one whose open failed must end too.
  listener.stop();
  std::lock_guard lock(receiver ? auxLink_.auxLock() : auxLink_.ioLock());
  // The flag drops before the device closes, so a reader that sees true is never looking at a
  // device already closed.
  flag.store(false, std::memory_order_release);
  device.close();
}

bool CTarvixUSBDevice::auxiliaryOpen(int32_t type) const {
  return (isReceiverType(type) ? receiverAuxOpen_ : cableAuxOpen_).load(std::memory_order_acquire);
}

int CTarvixUSBDevice::auxiliaryListenerStarts(int32_t type) const {
  return (isReceiverType(type) ? receiverListener_ : cableListener_).startCount();
}

bool CTarvixUSBDevice::auxiliaryListening(int32_t type) const {
  return (isReceiverType(type) ? receiverListener_ : cableListener_).running();
}

// --- configuration -------------------------------------------------------------------------------

void CTarvixUSBDevice::setKind(DeviceKind kind) {
  {
    std::lock_guard lock(configMutex_);
    kind_ = kind;
  }
  // Names each thread from the kind's tag, giving for example "zr-<tag>-worker", "zr-<tag>-listen"
  // and "zr-<tag>-rx-listen".
  const std::string tag(kindThreadTag(kind));
  worker_.nameThread("zr-" + tag + "-worker");
  cableListener_.setThreadName("zr-" + tag + "-listen");
  receiverListener_.setThreadName("zr-" + tag + "-rx-listen");
}

std::optional<DeviceKind> CTarvixUSBDevice::kind() const {
  std::lock_guard lock(configMutex_);
  return kind_;
}

std::string CTarvixUSBDevice::kindName() const {
  const std::optional<DeviceKind> known = kind();
  // Without a kind this is an empty string, so log lines then start with ": ".
  return known ? std::string(folderName(*known)) : std::string();
}

void CTarvixUSBDevice::setLightControlName(std::string name) {
  std::lock_guard lock(configMutex_);
  lightControlName_ = std::move(name);
}

std::string CTarvixUSBDevice::lightControlName() const {
  std::lock_guard lock(configMutex_);
  return lightControlName_;
}

void CTarvixUSBDevice::setProfileId(std::string id) {
  std::lock_guard lock(configMutex_);
  profileId_ = std::move(id);
}

std::string CTarvixUSBDevice::profileId() const {
  std::lock_guard lock(configMutex_);
  return profileId_;
}

void CTarvixUSBDevice::setClassIndex(int32_t n) {
  classIndex_.store(n, std::memory_order_release);
}

void CTarvixUSBDevice::setKeyCount(int32_t n) {
  // Negative counts are clamped: setKeyCount(-3) stores 0.
  keyCount_.store(std::max(n, 0), std::memory_order_release);
}

void CTarvixUSBDevice::setLedCount(int32_t n) {
  // For example n = -5 gives count 0 and empties both buffers. Equal sizes skip the resize, but
  // the buffers are still zeroed.
  const std::size_t count = static_cast<std::size_t>(std::max(n, 0));
  std::lock_guard lock(ledLock_);
  if (count != ledColours_.size()) {
    ledColours_.resize(count);
    ledRecords_.resize(count);
  }
  std::fill(ledColours_.begin(), ledColours_.end(), 0U);
  std::fill(ledRecords_.begin(), ledRecords_.end(), LedRecord{});
}

int32_t CTarvixUSBDevice::ledCount() const {
  std::lock_guard lock(ledLock_);
  return static_cast<int32_t>(ledColours_.size());
}

void CTarvixUSBDevice::setWindowHidden(bool hidden) {
  // While the model does not show power the call is ignored, and windowHidden keeps its old value.
  if (showsPower()) {
    windowHidden_.store(hidden, std::memory_order_release);
  }
}

int32_t CTarvixUSBDevice::setHostLighting(int32_t flag) {
  // The flag is stored before any command, so it stays stored even when the host-lighting command
  // fails. Any device type other than KeyboardCable sends nothing and gets 1.
  lightingControl_.store(flag, std::memory_order_release);
  if (flag != 0 && deviceType() == static_cast<int32_t>(hid::DeviceType::KeyboardCable)) {
    const int32_t result = commandLink_.hostLightingOn();
    if (result != protocol::kResultOk) {
      reportFailure("host lighting on", result);
    }
    return result;
  }
  return protocol::kResultOk;
}

void CTarvixUSBDevice::setDutyTimings(const DutyTimings& timings) {
  std::lock_guard lock(configMutex_);
  timings_ = timings;
}

DutyTimings CTarvixUSBDevice::dutyTimings() const {
  std::lock_guard lock(configMutex_);
  return timings_;
}

// --- data folders
// ----------------------------------------------------------------------------------

std::filesystem::path CTarvixUSBDevice::defaultDataFolder() const {
  return profiles::programDataFolder().value_or(std::filesystem::path());
}

std::filesystem::path CTarvixUSBDevice::defaultDataFile() const {
  std::filesystem::path folder = defaultDataFolder();
  // Both an unknown data folder and an unknown kind give an empty path. Otherwise the result is,
  // for example, <DefaultData>/keyboard.Json.
  if (folder.empty()) {
    return folder;
  }
  const std::optional<DeviceKind> known = kind();
  if (!known) {
    return {};
  }
  return folder / (std::string(folderName(*known)) + ".Json");
}

std::filesystem::path CTarvixUSBDevice::userDataFolder() const {
  const std::optional<DeviceKind> known = kind();
  if (!known) {
    return {};
  }
  std::string error;
  // The profiles helper fills error when it gives no folder; that text goes to the warning log,
  // and the caller gets an empty path.
  std::optional<std::filesystem::path> folder = profiles::userDeviceFolder(*known, &error);
  if (!folder) {
    log::warning("user data folder of " + kindName() + ": " + error);
    return {};
  }
  return *folder;
}

// --- LED buffers and frames
// ---------------------------------------------------------------------------

void CTarvixUSBDevice::setLedColour(int32_t index, uint32_t value) {
  std::lock_guard lock(ledLock_);
  // Out-of-range indices, negatives included, are ignored, just as the getter below returns 0 for
  // them.
  if (index >= 0 && static_cast<std::size_t>(index) < ledColours_.size()) {
    ledColours_[static_cast<std::size_t>(index)] = value;
  }
}

uint32_t CTarvixUSBDevice::ledColour(int32_t index) const {
  std::lock_guard lock(ledLock_);
  if (index >= 0 && static_cast<std::size_t>(index) < ledColours_.size()) {
    return ledColours_[static_cast<std::size_t>(index)];
  }
  return 0;
}

void CTarvixUSBDevice::setLedColours(std::span<const lighting::LedColour> colours) {
  std::lock_guard lock(ledLock_);
  // Extra input colours are dropped, and buffer positions past the input keep their old words.
  const std::size_t n = std::min(colours.size(), ledColours_.size());
  for (std::size_t i = 0; i < n; ++i) {
    ledColours_[i] = lighting::packLedColour(colours[i]);
  }
}

int32_t CTarvixUSBDevice::renderLighting() {
  if (lightingControl() == 0) {
    return protocol::kResultOk;
  }
  // frameMutex_ is always taken before ledLock_; keep that order in any new code that takes both
  // locks.
  std::lock_guard frameLock(frameMutex_);
  std::size_t count = 0;
  {
    std::lock_guard lock(ledLock_);
    count = ledColours_.size();
    // Each position takes 3 bytes, so 170 LEDs (510 bytes) fit and 171 (513 bytes) are rejected
    // before frame_ is written.
    if (count * 3 > kFrameSize) {
      return protocol::kResultInvalidArgument;
    }
    for (std::size_t i = 0; i < count; ++i) {
      // The bytes at this position are not rewritten, so frame_ keeps whatever it held there
      // before.
      if (i == kFrameSkippedPosition) {
        continue;
      }
      const lighting::LedColour c = lighting::unpackLedColour(ledColours_[i]);
      frame_[3 * i] = lighting::scale8(c.red, c.brightness);
      frame_[3 * i + 1] = lighting::scale8(c.green, c.brightness);
      frame_[3 * i + 2] = lighting::scale8(c.blue, c.brightness);
    }
  }
  // In receiver mode the frame is still built, but nothing is sent and no backoff is set.
  if (commandLink_.receiverMode()) {
    return protocol::kResultOk;
  }
  const int32_t result =
      commandLink_.sendLightingFrame(std::span<const uint8_t>(frame_.data(), 3 * count));
  if (result != protocol::kResultOk) {
    // The retry time is kept as the clock's raw tick count so it fits in an atomic; frameRetryAt
    // turns it back into a time point. A successful frame leaves the old value in place.
    const auto retry = worker_.clock().now() + kFrameBackoff;
    frameRetryAt_.store(retry.time_since_epoch().count(), std::memory_order_release);
  }
  return result;
}

std::chrono::milliseconds CTarvixUSBDevice::frameInterval() const {
  return commandLink_.receiverMode() ? kReceiverFrameInterval : kCableFrameInterval;
}

lighting::Clock::TimePoint CTarvixUSBDevice::frameRetryAt() const {
  // Before any failure the stored count is 0, which reads as the clock's epoch.
  return lighting::Clock::TimePoint(
      lighting::Clock::Duration(frameRetryAt_.load(std::memory_order_acquire)));
}

// --- reactive effects
// -----------------------------------------------------------------------------------

void CTarvixUSBDevice::fadeReactiveKey(int32_t key, int32_t style) {
  if (key < 0 || static_cast<std::size_t>(key) >= kReactiveLevelCount) {
    return;
  }
  std::lock_guard lock(reactiveMutex_);
  uint8_t& level = reactiveLevels_[static_cast<std::size_t>(key)];
  // The decay itself is done in lighting::fadeLevel; this method only bounds the key and picks the
  // style.
  level = lighting::fadeLevel(level, fadeStyleOf(style));
}

void CTarvixUSBDevice::lightReactiveRow() {
  std::lock_guard lock(reactiveMutex_);
  // Only the first nine row entries (0 to 8) light keys; the rest of the row is not read here.
  for (std::size_t i = 0; i <= 8; ++i) {
    if (reactiveRow_[i] != 0) {
      reactiveLevels_[i] = 255;
    }
  }
}

void CTarvixUSBDevice::rotateReactiveRow(int32_t direction) {
  std::lock_guard lock(reactiveMutex_);
  // The spare byte sits at index 23, one past the 23 row entries.
  constexpr std::size_t kSpare = kReactiveRowSize;
  if (direction != 0) {
    // Direction non-zero, on a row holding 0..22: entries 1..22 take the old values 0..21, row[0]
    // takes the spare, the spare keeps its value, and the old row[22] is lost.
    for (std::size_t i = kReactiveRowSize - 1; i >= 1; --i) {
      reactiveRow_[i] = reactiveRow_[i - 1];
    }
    reactiveRow_[0] = reactiveRow_[kSpare];
  } else {
    // Direction 0: the spare saves row[0], entries 0..21 take the old values 1..22, and row[22]
    // keeps its value.
    reactiveRow_[kSpare] = reactiveRow_[0];
    for (std::size_t i = 0; i + 1 < kReactiveRowSize; ++i) {
      reactiveRow_[i] = reactiveRow_[i + 1];
    }
  }
}

void CTarvixUSBDevice::clearReactive() {
  std::lock_guard lock(reactiveMutex_);
  reactiveLevels_.fill(0);
  // Only the 23 row entries are cleared; the spare byte at index 23 keeps its value.
  std::fill(reactiveRow_.begin(), reactiveRow_.begin() + kReactiveRowSize, uint8_t{0});
}

uint8_t CTarvixUSBDevice::reactiveLevel(std::size_t key) const {
  std::lock_guard lock(reactiveMutex_);
  return key < kReactiveLevelCount ? reactiveLevels_[key] : 0;
}

void CTarvixUSBDevice::setReactiveLevel(std::size_t key, uint8_t level) {
  std::lock_guard lock(reactiveMutex_);
  if (key < kReactiveLevelCount) {
    reactiveLevels_[key] = level;
  }
}

uint8_t CTarvixUSBDevice::reactiveRowAt(std::size_t index) const {
  std::lock_guard lock(reactiveMutex_);
  // Bounded by the full array, so index 23 reaches the spare byte and indices from 24 up read 0.
  return index < reactiveRow_.size() ? reactiveRow_[index] : 0;
}

void CTarvixUSBDevice::setReactiveRowAt(std::size_t index, uint8_t value) {
  std::lock_guard lock(reactiveMutex_);
  if (index < reactiveRow_.size()) {
    reactiveRow_[index] = value;
  }
}

// --- lighting records
// ---------------------------------------------------------------------------------

void CTarvixUSBDevice::setLightingRecord(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  std::lock_guard lock(configMutex_);
  lightingRecord_ = {w0, w1, w2, w3};
}

void CTarvixUSBDevice::setLightingRecord(const profiles::LightInfoRecord& record) {
  const auto words = record.toWords();
  // Goes through the virtual four-word setter, so a derived override also sees records set this
  // way.
  setLightingRecord(words[0], words[1], words[2], words[3]);
}

std::array<uint32_t, 4> CTarvixUSBDevice::lightingRecord() const {
  std::lock_guard lock(configMutex_);
  return lightingRecord_;
}

void CTarvixUSBDevice::setAudioLightRecord(uint32_t a, uint32_t b, uint32_t c) {
  std::lock_guard lock(configMutex_);
  audioLight_ = {a, b, c};
}

std::array<uint32_t, 3> CTarvixUSBDevice::audioLightRecord() const {
  std::lock_guard lock(configMutex_);
  return audioLight_;
}

profiles::LightInfoRecord CTarvixUSBDevice::lightInfo() const {
  return profiles::LightInfoRecord::fromWords(lightingRecord());
}

// --- operations with the base behaviour
// ------------------------------------------------------------------

int32_t CTarvixUSBDevice::applyLighting() {
  // The empty defaults below return 0 (failure) unless stated; isLinkUp and loadProfileIfNeeded
  // report success instead, so a model with no link check or profile is never blocked.
  return 0;
}
int32_t CTarvixUSBDevice::onAttached() {
  return 0;
}
int32_t CTarvixUSBDevice::onSyncRequest() {
  return 0;
}
int32_t CTarvixUSBDevice::readPowerStatus() {
  return 0;
}
int32_t CTarvixUSBDevice::isLinkUp() {
  return 1;
}
int32_t CTarvixUSBDevice::loadProfile() {
  return 0;
}
int32_t CTarvixUSBDevice::loadProfileIfNeeded() {
  return protocol::kResultOk;
}
int32_t CTarvixUSBDevice::refreshPage() {
  // The base refresh still notifies the observer with RefreshKind::Page; a derived override that
  // does not call this gives up that notice.
  reportRefresh(RefreshKind::Page);
  return protocol::kResultOk;
}
int32_t CTarvixUSBDevice::validateMacroReferences() {
  return 0;
}
int32_t CTarvixUSBDevice::restoreDefaults() {
  return 0;
}
std::vector<std::string> CTarvixUSBDevice::listMacrosUsed() {
  return {};
}
int32_t CTarvixUSBDevice::writeKeyTable(int32_t /*profile*/,
                                        std::span<const profiles::KeyAssignmentRecord> /*a*/) {
  return 0;
}
int32_t CTarvixUSBDevice::writeKeyTableForProfile(int32_t /*profile*/) {
  return 0;
}
int32_t CTarvixUSBDevice::writeMacros(std::span<const std::string> /*macroList*/) {
  return 0;
}
int32_t CTarvixUSBDevice::writeSettings(int32_t /*profile*/, int32_t /*value*/, int32_t /*flag*/,
                                        int32_t /*width*/, int32_t /*height*/) {
  return 0;
}
int32_t CTarvixUSBDevice::reloadNameLists() {
  return 0;
}
int32_t CTarvixUSBDevice::setProfilePaths() {
  return 0;
}
std::string CTarvixUSBDevice::profileName() const {
  return {};
}
int32_t CTarvixUSBDevice::saveProfile() {
  return 0;
}
void CTarvixUSBDevice::audioSpectrum(std::span<const int32_t> /*data*/) {}
void CTarvixUSBDevice::audioLevels(std::span<const int32_t> /*data*/) {}

// --- sync codes
// ----------------------------------------------------------------------------------------

void CTarvixUSBDevice::receiveSyncCode(uint16_t code, SyncSource source) {
  const int32_t type = deviceType();
  if (isKeyboardType(type)) {
    // Every code is recorded, the release report's 0 included; only 1026 latches the reload
    // request, which stays set until takeProfileReloadRequest clears it.
    gLastSyncCode.store(code, std::memory_order_release);
    if (code == kSyncReloadProfiles) {
      // Latched here: the release report that follows (code 0) must not erase the request
      // before the read-back runs.
      reloadPending_.store(true, std::memory_order_release);
    }
  }
  // The observer hears each code before the per-type handling, whatever the device type.
  if (DeviceObserver* obs = observer()) {
    obs->onSyncCode(*this, code);
  }
  handleSyncCode(code, source);
}

void CTarvixUSBDevice::handleSyncCode(uint16_t code, SyncSource source) {
  const int32_t type = deviceType();
  const DutyTimings timings = dutyTimings();
  if (isKeyboardType(type)) {
    if (code == kSyncReadBack || code == kSyncReloadProfiles) {
      scheduleSyncReadBack(timings.syncFast);
    } else if (code >= kSyncProfileFirst && code <= kSyncProfileLast && commandLink_.opened()) {
      // The low four bits pick the profile: 0x1003 gives 3, and 0x11F2 gives 2.
      const int32_t profile = code & 0x0F;
      // The listener thread must not block, so the profile change and refresh are posted onto the
      // worker. Nothing is posted while the command link is closed.
      run([profile](CTarvixUSBDevice& model) {
        model.setActiveHardwareProfile(profile);
        model.refreshPage();
      });
    }
    return;
  }
  if (isMouseType(type)) {
    if (code == kSyncReadBack) {
      scheduleSyncReadBack(timings.syncFast);
    } else if (code == kSyncReactive) {
      // The mouse's key presses are reported through its receiver; the same code on the cable
      // side's listener is not one.
      if (source == SyncSource::Receiver) {
        startReactiveResponse();
      }
    } else if (code > kSyncReadBack) {
      handleDeviceSyncReport(code);
    }
    return;
  }
  // Mouse pads, headsets and unknown types act only on 1025, at the slower delay.
  if (code == kSyncReadBack) {
    scheduleSyncReadBack(timings.syncSlow);
  }
}

bool CTarvixUSBDevice::takeProfileReloadRequest() {
  // exchange reads and clears the latch in one step, so of two racing callers only one gets true.
  return reloadPending_.exchange(false, std::memory_order_acq_rel);
}

bool CTarvixUSBDevice::profileReloadPending() const {
  return reloadPending_.load(std::memory_order_acquire);
}

void CTarvixUSBDevice::setActiveHardwareProfile(int32_t /*profile*/) {}
void CTarvixUSBDevice::startReactiveResponse() {}
void CTarvixUSBDevice::handleDeviceSyncReport(uint16_t /*code*/) {}

// --- reports
// ------------------------------------------------------------------------------------------

void CTarvixUSBDevice::reportPowerStatus(std::span<const uint8_t> status) {
  if (DeviceObserver* obs = observer()) {
    obs->onPowerStatus(*this, status);
  }
}

void CTarvixUSBDevice::reportRefresh(RefreshKind kind) {
  if (DeviceObserver* obs = observer()) {
    obs->onModelRefreshed(*this, kind);
  }
}

void CTarvixUSBDevice::reportFailure(std::string_view operation, int32_t result) {
  const std::string reason = describeFailure(result);
  // The trace line is always written, with or without an observer.
  log::trace(kindName() + ": " + std::string(operation) + " failed: " + reason);
  if (DeviceObserver* obs = observer()) {
    obs->onOperationFailed(this, operation, result, reason);
  }
}

void CTarvixUSBDevice::reportProblem(std::string_view operation, std::string_view why) {
  // With an observer the message goes only to it and nothing is logged; without one it goes only
  // to the warning log.
  if (DeviceObserver* obs = observer()) {
    obs->onOperationFailed(this, operation, protocol::kResultNoReply, why);
    return;
  }
  log::warning(kindName() + ": " + std::string(operation) + ": " + std::string(why));
}

std::string CTarvixUSBDevice::describeFailure(int32_t result) {
  // Only the no-reply and write-failed codes consult the link state. A closed link is named first,
  // then the last I/O status; any other status falls through to the generic text.
  if (result == protocol::kResultNoReply || result == protocol::kResultWriteFailed) {
    if (!commandLink_.opened()) {
      return "the device is not attached";
    }
    switch (commandLink_.lastIoStatus()) {
      case hid::IoStatus::Timeout:
        return "the device did not answer in time";
      case hid::IoStatus::Disconnected:
        return "the device was unplugged";
      case hid::IoStatus::Cancelled:
        return "the transfer was cancelled";
      default:
        break;
    }
  }
  return protocol::describeResult(result);
}

}  // namespace zr::devices

/*
 * Implements the profile handling shared by the mouse, mouse pad and headset models on top of
 * CTarvixUSBDevice. The profile data, the loaded flag, the effect codes, the read-back bytes, the
 * LED effect list and the custom sequence live under stateMutex_, while the active hardware
 * profile and the lighting generation are atomics read without it. Loading and restoring take the
 * profile into the model under the lock and only then call applyLighting, which copies the
 * lighting out under the lock and publishes it to the base after releasing it. Device reads go
 * through checkLink and fail, which report a failure before returning its code.
 */
#include "core/devices/profiled_device.h"

#include <array>

#include "core/devices/light_effect_codes.h"
#include "core/devices/model_files.h"
#include "core/protocol/result_codes.h"
#include "core/util/log.h"

namespace zr::devices {
namespace {

using protocol::kResultInvalidArgument;
using protocol::kResultNoReply;
using protocol::kResultOk;

}  // namespace

// The default path and the light-config row are set from the kind alone; setProfilePaths later
// replaces the default path with the resolved one.
ProfiledDevice::ProfiledDevice(hid::HidTransport& transport, lighting::Clock* clock,
                               DeviceKind kind, std::unique_ptr<profiles::CBasicProfiledata> data)
    : CTarvixUSBDevice(transport, clock), kind_(kind), profile_(std::move(data)) {
  setKind(kind);
  setLightControlName("brimo_light");
  if (auto defaults = profiles::defaultProfilePath(kind)) {
    profile_->SetDefaultPath(*defaults);
  }
  profile_->SetLightConfigRow(static_cast<int>(lightingRow(kind)));
}

ProfiledDevice::~ProfiledDevice() {
  shutdown();
}

// Reports the failure through reportFailure, then passes the same code through so callers can
// write return fail(...).
int32_t ProfiledDevice::fail(std::string_view operation, int32_t result) {
  reportFailure(operation, result);
  return result;
}

int32_t ProfiledDevice::checkLink(std::string_view operation) {
  if (!commandLink().opened()) {
    return fail(operation, kResultNoReply);
  }
  return kResultOk;
}

// --- profile -----------------------------------------------------------------------------------

int32_t ProfiledDevice::setProfilePaths() {
  // When the paths cannot be resolved, the reason only goes to the log and the profile data keeps
  // its earlier paths; each caller reports its own failure.
  std::string error;
  const std::optional<ModelPaths> paths = resolveModelPaths(*this, &error);
  if (!paths) {
    log::warning(kindName() + ": " + error);
    return kResultNoReply;
  }
  setProfileId(paths->profileId);
  std::lock_guard lock(stateMutex_);
  profile_->SetProfilePath(paths->profile);
  profile_->SetDefaultPath(paths->defaults);
  profile_->SetLightConfigPath(paths->lightConfig);
  return kResultOk;
}

int32_t ProfiledDevice::loadProfile() {
  if (setProfilePaths() != kResultOk) {
    return fail("load profile (no profile file)", kResultNoReply);
  }
  // Called before the lock is taken, because reloadNameLists takes stateMutex_ itself and
  // std::mutex is not recursive.
  reloadNameLists();
  {
    std::lock_guard lock(stateMutex_);
    const profiles::ProfileLoadResult loaded = profile_->LoadProfile(profile_->GetProfilePath());
    // A kept corrupt copy is reported whether the load then succeeds or not.
    if (loaded.keptCorrupt) {
      reportProblem("load profile",
                    "an unreadable profile was kept as " + loaded.keptCorrupt->string());
    }
    if (!loaded) {
      // A failed load clears the flag, so saveProfile refuses to write the section until a load or
      // restore succeeds.
      profileLoaded_ = false;
      reportProblem("load profile", loaded.error);
      return kResultNoReply;
    }
    profileLoaded_ = true;
    takeProfileIntoModel();
  }
  // Runs after the lock is released, since applyLighting takes stateMutex_ itself.
  applyLighting();
  return kResultOk;
}

int32_t ProfiledDevice::loadProfileIfNeeded() {
  {
    std::lock_guard lock(stateMutex_);
    // Checked under the lock, which is released before loadProfile takes it again.
    if (profileLoaded_) {
      return kResultOk;
    }
  }
  return loadProfile();
}

// Everything is copied under the lock; publishLighting runs after it is released, so the base's
// setLightingRecord is never called with stateMutex_ held.
int32_t ProfiledDevice::applyLighting() {
  profiles::LightInfoRecord record;
  {
    std::lock_guard lock(stateMutex_);
    record = profile_->GetLightInfo();
    takeLightInfo(record);
    ledEffects_ = profile_->GetLightList();
    customSequence_ = profile_->GetCustomEffect();
  }
  publishLighting(record);
  return kResultOk;
}

int32_t ProfiledDevice::restoreDefaults() {
  if (setProfilePaths() != kResultOk) {
    return fail("restore defaults (no profile file)", kResultNoReply);
  }
  {
    std::lock_guard lock(stateMutex_);
    // The current section is copied before LoadOtherProfile so keepOnRestore can carry parts of it
    // into the defaults.
    const Json::Value current = profile_->Section();
    const profiles::ProfileLoadResult loaded =
        profile_->LoadOtherProfile(profile_->GetDefaultPath());
    if (!loaded) {
      return fail("restore defaults (no default profile)", kResultNoReply);
    }
    Json::Value restored = profile_->OtherSection();
    keepOnRestore(current, restored);
    profile_->MutableSection() = restored;
    // A restore counts as a loaded profile, so the saveProfile below writes the whole restored
    // section.
    profileLoaded_ = true;
    takeProfileIntoModel();
  }
  applyLighting();
  const int32_t saved = saveProfile();
  // The page is refreshed whether or not the save succeeded; the save's result is what the caller
  // gets.
  refreshPage();
  return saved;
}

int32_t ProfiledDevice::saveProfile() {
  std::lock_guard lock(stateMutex_);
  if (!profileLoaded_) {
    // The section holds only what was changed since: written, it would replace the profile.
    reportProblem("save profile", "no profile is loaded; nothing was written");
    return kResultNoReply;
  }
  const profiles::WriteResult written = profile_->SaveProfile();
  if (written.keptCorrupt) {
    reportProblem("save profile",
                  "an unreadable profile was kept as " + written.keptCorrupt->string());
  }
  if (!written) {
    reportProblem("save profile", written.error);
    return kResultNoReply;
  }
  return kResultOk;
}

std::string ProfiledDevice::profileName() const {
  std::lock_guard lock(stateMutex_);
  // The name is the profile file's stem: a path ending in game.json gives game.
  return profile_->GetProfilePath().stem().string();
}

void ProfiledDevice::setClassIndex(int32_t n) {
  CTarvixUSBDevice::setClassIndex(n);
  std::lock_guard lock(stateMutex_);
  // The profile data's device index is set to 0 whatever n is.
  profile_->SetDeviceIndex(0);
}

void ProfiledDevice::setLightingRecord(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  // The mode is read before the base stores the new words so a mode change can be detected; the
  // record is then read back from the base, so the profile gets exactly what the base holds.
  const uint8_t previousMode = lightInfo().mode;
  CTarvixUSBDevice::setLightingRecord(w0, w1, w2, w3);
  const profiles::LightInfoRecord record = lightInfo();
  {
    std::lock_guard lock(stateMutex_);
    profile_->SetLightInfo(record);
    takeLightInfo(record);
  }
  if (record.mode != previousMode) {
    lightingGeneration_.fetch_add(1, std::memory_order_acq_rel);
  }
}

int32_t ProfiledDevice::reloadNameLists() {
  // The codes are loaded before the lock is taken, so reading them does not hold stateMutex_.
  std::vector<uint8_t> codes = loadEffectCodes(kind_);
  std::lock_guard lock(stateMutex_);
  effectCodes_ = std::move(codes);
  return kResultOk;
}

// --- lighting and read-back --------------------------------------------------------------------

void ProfiledDevice::publishLighting(const profiles::LightInfoRecord& record) {
  const uint8_t previousMode = lightInfo().mode;
  const auto words = record.toWords();
  // Calls the base's setLightingRecord directly rather than this class's override, so publishing
  // does not write the record back into the profile data.
  CTarvixUSBDevice::setLightingRecord(words[0], words[1], words[2], words[3]);
  if (record.mode != previousMode) {
    lightingGeneration_.fetch_add(1, std::memory_order_acq_rel);
  }
}

void ProfiledDevice::takeReadBackLighting(int32_t activeProfile,
                                          const profiles::LightInfoRecord& light) {
  setHardwareProfile(activeProfile);
  publishLighting(light);
}

void ProfiledDevice::setHardwareProfile(int32_t profile) {
  hardwareProfile_.store(profile, std::memory_order_release);
}

int32_t ProfiledDevice::readActiveSettings(std::span<uint8_t> block, int32_t maxProfile,
                                           uint16_t spacing, uint8_t* active) {
  const int32_t link = checkLink("read settings");
  if (link != kResultOk) {
    return link;
  }
  protocol::CommandLink& cmd = commandLink();
  std::array<uint8_t, 1> profile{};
  // The active profile is one byte at address 0; for example, profile 2 with spacing 0x40 reads
  // the block starting at address 0x80.
  int32_t result = cmd.readBlock(profile, 0);
  if (result != kResultOk) {
    return fail("read active profile", result);
  }
  // profile[0] is unsigned, so only the upper bound needs a check; a maxProfile below 0 refuses
  // every profile.
  if (profile[0] > maxProfile) {
    return fail("read settings (active profile out of range)", kResultInvalidArgument);
  }
  result = cmd.readBlock(block, static_cast<uint16_t>(profile[0] * spacing));
  if (result != kResultOk) {
    return fail("read settings block", result);
  }
  *active = profile[0];
  // *active is written only when both reads succeeded.
  return kResultOk;
}

int32_t ProfiledDevice::readPowerStatus() {
  const int32_t link = checkLink("read power status");
  if (link != kResultOk) {
    return link;
  }
  std::array<uint8_t, kPowerStatusSize> status{};
  const int32_t result = commandLink().readStatus(status, 0);
  if (result != kResultOk) {
    return fail("read power status", result);
  }
  // Byte 3 is replaced with the link's receiver mode (1 receiver, 0 otherwise) before the status
  // is reported, whatever the device sent there.
  status[3] = commandLink().receiverMode() ? 1 : 0;
  reportPowerStatus(status);
  return kResultOk;
}

// --- state -------------------------------------------------------------------------------------

std::vector<uint8_t> ProfiledDevice::effectCodes() const {
  // The getters return copies made under the lock, so callers can use them after it is released.
  std::lock_guard lock(stateMutex_);
  return effectCodes_;
}

std::vector<uint8_t> ProfiledDevice::settingsReadBack() const {
  std::lock_guard lock(stateMutex_);
  return readBack_;
}

int32_t ProfiledDevice::activeHardwareProfile() const {
  // The atomics are read without the state lock; acquire pairs with the release and acq_rel stores
  // made when they change.
  return hardwareProfile_.load(std::memory_order_acquire);
}

uint32_t ProfiledDevice::lightingGeneration() const {
  return lightingGeneration_.load(std::memory_order_acquire);
}

std::vector<profiles::LightListEntry> ProfiledDevice::ledEffectList() const {
  std::lock_guard lock(stateMutex_);
  return ledEffects_;
}

std::vector<profiles::LightEffectStep> ProfiledDevice::customSequence() const {
  std::lock_guard lock(stateMutex_);
  return customSequence_;
}

}  // namespace zr::devices

#include "core/devices/light_block_device.h"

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

LightBlockDevice::LightBlockDevice(hid::HidTransport& transport, lighting::Clock* clock,
                                   profiles::DeviceKind kind,
                                   std::unique_ptr<profiles::CBasicProfiledata> data)
    : CTarvixUSBDevice(transport, clock), kind_(kind), profile_(std::move(data)) {
  setDeviceType(profiles::kindCode(kind));
  setKindName(std::string(profiles::kindName(kind)));
  setLightControlName("brimo_light");
  if (auto defaults = profiles::defaultProfilePath(kind)) {
    profile_->SetDefaultPath(*defaults);
  }
  profile_->SetLightConfigRow(profiles::kindRow(kind));
}

LightBlockDevice::~LightBlockDevice() {
  shutdown();
}

int32_t LightBlockDevice::fail(std::string_view operation, int32_t result) {
  reportFailure(operation, result);
  return result;
}

// --- profile -----------------------------------------------------------------------------------

int32_t LightBlockDevice::setProfilePaths() {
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

int32_t LightBlockDevice::loadProfile() {
  if (setProfilePaths() != kResultOk) {
    return fail("load profile (no profile file)", kResultNoReply);
  }
  reloadNameLists();
  {
    std::lock_guard lock(stateMutex_);
    const profiles::ProfileLoadResult loaded = profile_->LoadProfile(profile_->GetProfilePath());
    if (!loaded) {
      log::warning(kindName() + ": profile not loaded: " + loaded.error);
      profileLoaded_ = false;
      return fail("load profile", kResultNoReply);
    }
    profileLoaded_ = true;
    takeProfileIntoModel();
  }
  applyLighting();
  return kResultOk;
}

int32_t LightBlockDevice::applyLighting() {
  profiles::LightInfoRecord record;
  {
    std::lock_guard lock(stateMutex_);
    record = profile_->GetLightInfo();
    applyLightInfo(block_, record);
    ledEffects_ = profile_->GetLightList();
    customSequence_ = profile_->GetCustomEffect();
  }
  const uint8_t previousMode = lightInfo().mode;
  const auto words = record.toWords();
  CTarvixUSBDevice::setLightingRecord(words[0], words[1], words[2], words[3]);
  if (record.mode != previousMode) {
    lightingGeneration_.fetch_add(1, std::memory_order_acq_rel);
  }
  return kResultOk;
}

int32_t LightBlockDevice::restoreDefaults() {
  if (setProfilePaths() != kResultOk) {
    return fail("restore defaults (no profile file)", kResultNoReply);
  }
  {
    std::lock_guard lock(stateMutex_);
    const Json::Value current = profile_->Section();
    const profiles::ProfileLoadResult loaded =
        profile_->LoadOtherProfile(profile_->GetDefaultPath());
    if (!loaded) {
      return fail("restore defaults (no default profile)", kResultNoReply);
    }
    Json::Value restored = profile_->OtherSection();
    keepOnRestore(current, restored);
    profile_->MutableSection() = restored;
    profileLoaded_ = true;
    takeProfileIntoModel();
  }
  applyLighting();
  const int32_t saved = saveProfile();
  refreshPage();
  return saved;
}

int32_t LightBlockDevice::saveProfile() {
  std::lock_guard lock(stateMutex_);
  const profiles::WriteResult written = profile_->SaveProfile();
  if (!written) {
    log::warning(kindName() + ": profile not saved: " + written.error);
    reportFailure("save profile", kResultNoReply);
    return kResultNoReply;
  }
  return kResultOk;
}

std::string LightBlockDevice::profileName() const {
  std::lock_guard lock(stateMutex_);
  return profile_->GetProfilePath().stem().string();
}

void LightBlockDevice::setClassIndex(int32_t n) {
  CTarvixUSBDevice::setClassIndex(n);
  std::lock_guard lock(stateMutex_);
  profile_->SetDeviceIndex(0);
}

void LightBlockDevice::setLightingRecord(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  const uint8_t previousMode = lightInfo().mode;
  CTarvixUSBDevice::setLightingRecord(w0, w1, w2, w3);
  const profiles::LightInfoRecord record = lightInfo();
  {
    std::lock_guard lock(stateMutex_);
    profile_->SetLightInfo(record);
    applyLightInfo(block_, record);
  }
  if (record.mode != previousMode) {
    lightingGeneration_.fetch_add(1, std::memory_order_acq_rel);
  }
}

int32_t LightBlockDevice::reloadNameLists() {
  std::vector<uint8_t> codes = loadEffectCodes(kind_);
  std::lock_guard lock(stateMutex_);
  effectCodes_ = std::move(codes);
  return kResultOk;
}

int32_t LightBlockDevice::writeKeyTable(
    int32_t /*profile*/, std::span<const profiles::KeyAssignmentRecord> /*assignments*/) {
  return kResultOk;
}

int32_t LightBlockDevice::writeKeyTableForProfile(int32_t /*profile*/) {
  return kResultOk;
}

// --- device ------------------------------------------------------------------------------------

LightBlock LightBlockDevice::wireBlock() const {
  std::lock_guard lock(stateMutex_);
  return lightBlockWireCopy(block_, effectCodes_);
}

int32_t LightBlockDevice::writeSettings(int32_t profile, int32_t /*value*/, int32_t /*flag*/,
                                        int32_t /*width*/, int32_t /*height*/) {
  if (profile < 0 || profile > kLightBlockMaxProfile) {
    return fail("write settings (profile out of range)", kResultInvalidArgument);
  }
  if (!commandLink().opened()) {
    return fail("write settings", kResultNoReply);
  }
  const LightBlock wire = wireBlock();
  protocol::CommandLink& cmd = commandLink();
  int32_t result = cmd.beginConfiguration();
  if (result != kResultOk) {
    return fail("begin configuration", result);
  }
  result = cmd.writeBlock(wire, static_cast<uint16_t>(profile * kLightBlockSpacing));
  if (result != kResultOk) {
    cmd.endConfiguration();
    return fail("write settings block", result);
  }
  result = cmd.endConfiguration();
  if (result != kResultOk) {
    return fail("end configuration", result);
  }
  return kResultOk;
}

int32_t LightBlockDevice::readSettings() {
  setSynchronised(false);
  if (!commandLink().opened()) {
    return fail("read settings", kResultNoReply);
  }
  protocol::CommandLink& cmd = commandLink();
  std::array<uint8_t, 1> active{};
  int32_t result = cmd.readBlock(active, 0);
  if (result != kResultOk) {
    return fail("read active profile", result);
  }
  if (active[0] > kLightBlockMaxProfile) {
    return fail("read settings (active profile out of range)", kResultInvalidArgument);
  }
  std::array<uint8_t, kLightBlockReadSize> read{};
  result = cmd.readBlock(read, static_cast<uint16_t>(active[0] * kLightBlockSpacing));
  if (result != kResultOk) {
    return fail("read settings block", result);
  }
  profiles::LightInfoRecord light = lightInfo();
  {
    std::lock_guard lock(stateMutex_);
    takeLightBlockReadBack(block_, read, active[0], effectCodes_);
    readBack_.assign(read.begin(), read.end());
    light = lightInfoOf(block_, light);
  }
  hardwareProfile_.store(active[0], std::memory_order_release);
  const uint8_t previousMode = lightInfo().mode;
  const auto words = light.toWords();
  CTarvixUSBDevice::setLightingRecord(words[0], words[1], words[2], words[3]);
  if (light.mode != previousMode) {
    lightingGeneration_.fetch_add(1, std::memory_order_acq_rel);
  }
  reportRefresh(RefreshKind::SettingsReadBack);
  return kResultOk;
}

int32_t LightBlockDevice::onSyncRequest() {
  return readSettings();
}

int32_t LightBlockDevice::readPowerStatus() {
  if (!commandLink().opened()) {
    return fail("read power status", kResultNoReply);
  }
  std::array<uint8_t, kPowerStatusSize> status{};
  const int32_t result = commandLink().readStatus(status, 0);
  if (result != kResultOk) {
    return fail("read power status", result);
  }
  status[3] = commandLink().receiverMode() ? 1 : 0;
  reportPowerStatus(status);
  return kResultOk;
}

// --- state -------------------------------------------------------------------------------------

LightBlock LightBlockDevice::lightBlock() const {
  std::lock_guard lock(stateMutex_);
  return block_;
}

std::vector<uint8_t> LightBlockDevice::effectCodes() const {
  std::lock_guard lock(stateMutex_);
  return effectCodes_;
}

std::vector<uint8_t> LightBlockDevice::settingsReadBack() const {
  std::lock_guard lock(stateMutex_);
  return readBack_;
}

int32_t LightBlockDevice::activeHardwareProfile() const {
  return hardwareProfile_.load(std::memory_order_acquire);
}

uint32_t LightBlockDevice::lightingGeneration() const {
  return lightingGeneration_.load(std::memory_order_acquire);
}

std::vector<profiles::LightListEntry> LightBlockDevice::ledEffectList() const {
  std::lock_guard lock(stateMutex_);
  return ledEffects_;
}

std::vector<profiles::LightEffectStep> LightBlockDevice::customSequence() const {
  std::lock_guard lock(stateMutex_);
  return customSequence_;
}

}  // namespace zr::devices

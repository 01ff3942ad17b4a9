#pragma once
// ProfiledDevice: what the mouse, the mouse pad and the headset models share. Each keeps its
// current profile (a CBasicProfiledata of its kind) under one state lock, finds the profile
// files with resolveModelPaths, loads, restores and saves the profile, takes its lighting record
// into the base's light-info words, keeps the effect codes of its kind and the bytes last read
// back, and reads the 6-byte power status (0x1A). The derived models add their byte records and
// take the parts of the profile they need with the hooks below.
//
// Result codes: 1 success, 0 or a negative command-link code on failure.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "core/devices/usb_device.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/profile_data.h"

namespace zr::devices {

class ProfiledDevice : public CTarvixUSBDevice {
 public:
  ~ProfiledDevice() override;

  int32_t readPowerStatus() override;
  int32_t loadProfile() override;
  int32_t loadProfileIfNeeded() override;
  int32_t applyLighting() override;
  int32_t restoreDefaults() override;
  int32_t reloadNameLists() override;
  int32_t setProfilePaths() override;
  std::string profileName() const override;
  int32_t saveProfile() override;
  void setClassIndex(int32_t n) override;
  using CTarvixUSBDevice::setLightingRecord;
  void setLightingRecord(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) override;

  std::vector<uint8_t> effectCodes() const;
  // The bytes last read back (empty before the first read).
  std::vector<uint8_t> settingsReadBack() const;
  // The profile active in the device as last reported (read-back or sync code); -1 unknown.
  int32_t activeHardwareProfile() const;
  // Bumped when a lighting change needs the preview redrawn from scratch (new light mode).
  uint32_t lightingGeneration() const;
  std::vector<profiles::LightListEntry> ledEffectList() const;
  std::vector<profiles::LightEffectStep> customSequence() const;

 protected:
  ProfiledDevice(hid::HidTransport& transport, lighting::Clock* clock, DeviceKind kind,
                 std::unique_ptr<profiles::CBasicProfiledata> data);

  int32_t fail(std::string_view operation, int32_t result);
  // 1 when the device can be talked to now, else the failure (reported). Base: the command link
  // is open.
  virtual int32_t checkLink(std::string_view operation);

  // Called with the state lock held after a profile was loaded or restored from the defaults.
  virtual void takeProfileIntoModel() {}
  // Called with the state lock held before the defaults replace the profile section: the
  // model may keep parts of the current section in the new one.
  virtual void keepOnRestore(const Json::Value& /*current*/, Json::Value& /*restored*/) {}
  // Called with the state lock held when the profile's lighting record was taken or changed.
  virtual void takeLightInfo(const profiles::LightInfoRecord& /*record*/) {}

  // After a read-back: the profile active in the device and the lighting record it reported
  // become the model's (the lighting generation moves on a new light mode).
  void takeReadBackLighting(int32_t activeProfile, const profiles::LightInfoRecord& light);
  void setHardwareProfile(int32_t profile);
  // The read-back's reads: checks the link, reads the active profile (1 byte at 0; above
  // maxProfile is refused) and fills block from that profile's settings at profile x spacing.
  // 1 with *active set, or the failure (reported).
  int32_t readActiveSettings(std::span<uint8_t> block, int32_t maxProfile, uint16_t spacing,
                             uint8_t* active);

  std::mutex& stateMutex() const { return stateMutex_; }
  profiles::CBasicProfiledata& profileData() { return *profile_; }
  // The following are called with the state lock held.
  bool profileLoaded() const { return profileLoaded_; }
  const std::vector<uint8_t>& heldEffectCodes() const { return effectCodes_; }
  void keepReadBack(std::span<const uint8_t> bytes) {
    readBack_.assign(bytes.begin(), bytes.end());
  }

 private:
  // Sets the base's lighting record and moves the generation on a new light mode.
  void publishLighting(const profiles::LightInfoRecord& record);

  const DeviceKind kind_;
  mutable std::mutex stateMutex_;
  std::unique_ptr<profiles::CBasicProfiledata> profile_;
  bool profileLoaded_ = false;
  std::vector<uint8_t> effectCodes_;
  std::vector<uint8_t> readBack_;
  std::vector<profiles::LightListEntry> ledEffects_;
  std::vector<profiles::LightEffectStep> customSequence_;
  std::atomic<int32_t> hardwareProfile_{-1};
  std::atomic<uint32_t> lightingGeneration_{0};
};

}  // namespace zr::devices

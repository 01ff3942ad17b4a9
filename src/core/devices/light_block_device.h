#pragma once
// LightBlockDevice: what the mouse pad and the headset models share. Both keep a 21-byte
// lighting block (light_block.h) in the device, write it with begin / 0x06 at profile x 64 /
// end, read it back after a 1025 sync code (500 ms later), read a 6-byte power status (0x1A)
// and take their lighting record from the current profile. The derived models add their
// attach sequence and their lighting frames.
//
// Result codes: 1 success, 0 or a negative command-link code on failure. A read-back that
// fails, or that finds the link closed, changes nothing.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <json/value.h>

#include "core/devices/light_block.h"
#include "core/devices/usb_device.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/profile_data.h"

namespace zr::devices {

class LightBlockDevice : public CTarvixUSBDevice {
 public:
  ~LightBlockDevice() override;

  int32_t onSyncRequest() override;
  int32_t readPowerStatus() override;
  int32_t loadProfile() override;
  int32_t applyLighting() override;
  int32_t restoreDefaults() override;
  int32_t writeSettings(int32_t profile, int32_t value, int32_t flag, int32_t width,
                        int32_t height) override;
  int32_t reloadNameLists() override;
  int32_t setProfilePaths() override;
  std::string profileName() const override;
  int32_t saveProfile() override;
  void setClassIndex(int32_t n) override;
  void setLightingRecord(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) override;
  // The pad and the headset have no key table: there is nothing to write, which succeeds.
  int32_t writeKeyTable(int32_t profile,
                        std::span<const profiles::KeyAssignmentRecord> assignments) override;
  int32_t writeKeyTableForProfile(int32_t profile) override;

  // Reads the lighting block back (1 byte at 0, then 26 bytes at p x 64). 1 on success.
  int32_t readSettings();

  LightBlock lightBlock() const;
  // The 21 bytes writeSettings sends now.
  LightBlock wireBlock() const;
  std::vector<uint8_t> effectCodes() const;
  // The 26 bytes last read back (empty before the first read).
  std::vector<uint8_t> settingsReadBack() const;
  int32_t activeHardwareProfile() const;
  uint32_t lightingGeneration() const;
  std::vector<profiles::LightListEntry> ledEffectList() const;
  std::vector<profiles::LightEffectStep> customSequence() const;

 protected:
  LightBlockDevice(hid::HidTransport& transport, lighting::Clock* clock, profiles::DeviceKind kind,
                   std::unique_ptr<profiles::CBasicProfiledata> data);

  int32_t fail(std::string_view operation, int32_t result);
  // Called with the state lock held after a profile was loaded or restored from the defaults.
  virtual void takeProfileIntoModel() {}
  // Called with the state lock held before the defaults replace the profile section: the
  // model may keep parts of the current section in the new one.
  virtual void keepOnRestore(const Json::Value& /*current*/, Json::Value& /*restored*/) {}

  profiles::DeviceKind kind() const { return kind_; }
  std::mutex& stateMutex() const { return stateMutex_; }
  profiles::CBasicProfiledata& profileData() { return *profile_; }

 private:
  profiles::DeviceKind kind_;
  mutable std::mutex stateMutex_;
  std::unique_ptr<profiles::CBasicProfiledata> profile_;
  bool profileLoaded_ = false;
  LightBlock block_{};
  std::vector<uint8_t> effectCodes_;
  std::vector<uint8_t> readBack_;
  std::vector<profiles::LightListEntry> ledEffects_;
  std::vector<profiles::LightEffectStep> customSequence_;
  std::atomic<int32_t> hardwareProfile_{-1};
  std::atomic<uint32_t> lightingGeneration_{0};
};

}  // namespace zr::devices

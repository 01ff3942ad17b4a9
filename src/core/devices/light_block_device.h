#pragma once
// LightBlockDevice: what the mouse pad and the headset models share. Both keep a 21-byte
// lighting block (light_block.h) in the device, write it with begin / 0x06 at profile x 64 /
// end, read it back after a 1025 sync code (500 ms later), and take their lighting record from
// the current profile (profile, power status and state as ProfiledDevice keeps them). The
// derived models add their attach sequence and their lighting frames.
//
// Result codes: 1 success, 0 or a negative command-link code on failure. A read-back that
// fails, or that finds the link closed, changes nothing.

#include <cstdint>
#include <memory>
#include <span>

#include "core/devices/light_block.h"
#include "core/devices/profiled_device.h"

namespace zr::devices {

class LightBlockDevice : public ProfiledDevice {
 public:
  ~LightBlockDevice() override;

  int32_t onSyncRequest() override;
  int32_t writeSettings(int32_t profile, int32_t value, int32_t flag, int32_t width,
                        int32_t height) override;
  // The pad and the headset have no key table: there is nothing to write, which succeeds.
  int32_t writeKeyTable(int32_t profile,
                        std::span<const profiles::KeyAssignmentRecord> assignments) override;
  int32_t writeKeyTableForProfile(int32_t profile) override;

  // Reads the lighting block back (1 byte at 0, then 26 bytes at p x 64). 1 on success.
  int32_t readSettings();

  LightBlock lightBlock() const;
  // The 21 bytes writeSettings sends now.
  LightBlock wireBlock() const;

 protected:
  LightBlockDevice(hid::HidTransport& transport, lighting::Clock* clock, DeviceKind kind,
                   std::unique_ptr<profiles::CBasicProfiledata> data);

  // The lighting record of the profile goes into the lighting block as well.
  void takeLightInfo(const profiles::LightInfoRecord& record) override;

 private:
  LightBlock block_{};
};

}  // namespace zr::devices

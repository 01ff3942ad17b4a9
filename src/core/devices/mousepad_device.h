#pragma once
// CTarvixMousePadDevice: the device model of the lit mouse pad (device type 3). The pad has
// only lighting: its 21-byte lighting block (LightBlockDevice) and the host-side animation
// shown on its page; no lighting frames are sent to the pad.
//
//   onAttached   begin, device information (34 bytes, 0x03, kept, not interpreted), end; then
//                profile load and refresh

#include <array>
#include <memory>
#include <optional>

#include "core/devices/light_block_device.h"
#include "core/protocol/command_link.h"

namespace zr::devices {

class CTarvixMousePadDevice : public LightBlockDevice {
 public:
  static constexpr int32_t kLedCount = 15;

  explicit CTarvixMousePadDevice(hid::HidTransport& transport, lighting::Clock* clock = nullptr);
  ~CTarvixMousePadDevice() override;

  static std::unique_ptr<CTarvixUSBDevice> create(hid::HidTransport& transport,
                                                  lighting::Clock* clock);

  int32_t onAttached() override;
  // The pad shows its animation on the page only: nothing is sent. Returns 1.
  int32_t renderLighting() override;

  std::optional<std::array<uint8_t, protocol::kDeviceInfoSize>> deviceInfo() const;

 private:
  int32_t readDeviceInfo();

  mutable std::mutex infoMutex_;
  std::optional<std::array<uint8_t, protocol::kDeviceInfoSize>> deviceInfo_;
};

}  // namespace zr::devices

/*
 * Device model of the lit mouse pad, with 15 LEDs and basic profile data. On attach it reads the
 * device information inside a begin/end configuration pair and keeps it under its own mutex. It
 * then loads the profile and refreshes the page, so the getter can run from any thread. Rendering
 * sends nothing to the pad.
 */
#include "core/devices/mousepad_device.h"

#include "core/protocol/result_codes.h"

namespace zr::devices {

CTarvixMousePadDevice::CTarvixMousePadDevice(hid::HidTransport& transport, lighting::Clock* clock)
    : LightBlockDevice(transport, clock, DeviceKind::MousePad,
                       std::make_unique<profiles::CBasicProfiledata>()) {
  setLedCount(kLedCount);
}

CTarvixMousePadDevice::~CTarvixMousePadDevice() {
  shutdown();
}

std::unique_ptr<CTarvixUSBDevice> CTarvixMousePadDevice::create(hid::HidTransport& transport,
                                                                lighting::Clock* clock) {
  return std::make_unique<CTarvixMousePadDevice>(transport, clock);
}

int32_t CTarvixMousePadDevice::readDeviceInfo() {
  // A closed link fails at once with the no-reply code, and nothing is sent.
  if (!commandLink().opened()) {
    return fail("attach", protocol::kResultNoReply);
  }
  protocol::CommandLink& cmd = commandLink();
  int32_t result = cmd.beginConfiguration();
  if (result != protocol::kResultOk) {
    return fail("begin configuration", result);
  }
  std::array<uint8_t, protocol::kDeviceInfoSize> info{};
  result = cmd.readDeviceInfo(info);
  if (result != protocol::kResultOk) {
    // A failed read still ends the configuration; that call's result is ignored, and the read
    // failure is the one reported.
    cmd.endConfiguration();
    return fail("read device information", result);
  }
  {
    // The information is kept before the configuration ends, so it stays stored even if ending
    // fails.
    std::lock_guard lock(infoMutex_);
    deviceInfo_ = info;
  }
  result = cmd.endConfiguration();
  if (result != protocol::kResultOk) {
    return fail("end configuration", result);
  }
  return protocol::kResultOk;
}

int32_t CTarvixMousePadDevice::onAttached() {
  // Profile load and page refresh run even when the read fails. A read failure takes precedence
  // over the load's result.
  const int32_t read = readDeviceInfo();
  const int32_t loaded = loadProfile();
  refreshPage();
  return read != protocol::kResultOk ? read : loaded;
}

int32_t CTarvixMousePadDevice::renderLighting() {
  return protocol::kResultOk;
}

std::optional<std::array<uint8_t, protocol::kDeviceInfoSize>> CTarvixMousePadDevice::deviceInfo()
    const {
  std::lock_guard lock(infoMutex_);
  return deviceInfo_;
}

}  // namespace zr::devices

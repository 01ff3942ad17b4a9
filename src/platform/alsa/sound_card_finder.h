#pragma once
// Finds the sound card that belongs to a headset's HID device: the card whose USB device is the
// HID device's USB device (the parent of its USB interface in sysfs), and only when that USB
// device is the headset (0c76:1630). Any other card — the laptop's own, another headset — is
// never chosen. The sysfs root can be a fake tree for tests.

#include <optional>
#include <string>
#include <string_view>

namespace zr::platform {

inline constexpr std::string_view kHeadsetUsbVendor = "0c76";
inline constexpr std::string_view kHeadsetUsbProduct = "1630";

struct SoundCardLocation {
  int index = -1;         // N of /sys/class/sound/cardN, the ALSA card number
  std::string usbDevice;  // the USB device's sysfs path (resolved)
};

// hidPath: a device path as the HID layer gives it ("/dev/hidraw3" or "/dev/hidraw3#...").
std::optional<SoundCardLocation> findHeadsetSoundCard(std::string_view hidPath,
                                                      const std::string& sysfsRoot = "/sys");

}  // namespace zr::platform

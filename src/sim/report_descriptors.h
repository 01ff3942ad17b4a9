#pragma once
// HID report descriptors of the simulated products' interfaces, byte for byte as the devices
// would report them. Interface 1 of the keyboard, mouse and mouse pad (and of the receivers)
// carries four application collections: keyboard (report 1), system control (report 2),
// consumer control (report 3: one 16-bit usage, the sync codes) and the vendor command
// collection 0xFF1C/0x0092 (report 4: 63 data bytes in and out; report 5: 63-byte vendor
// events in). The headset's interface 3 has one consumer-control collection carrying the
// consumer report 1, the command packets (report 4) and the 16-byte LED output report 0xFF.

#include <cstdint>
#include <vector>

namespace zr::sim {

// Report IDs used by the simulated interfaces.
inline constexpr uint8_t kKeyboardReportId = 1;
inline constexpr uint8_t kSystemControlReportId = 2;
inline constexpr uint8_t kConsumerReportId = 3;
inline constexpr uint8_t kCommandReportId = 4;
inline constexpr uint8_t kVendorEventReportId = 5;
inline constexpr uint8_t kHeadsetConsumerReportId = 1;
inline constexpr uint8_t kHeadsetLedReportId = 0xFF;
inline constexpr std::size_t kHeadsetLedReportSize = 17;  // report ID included

std::vector<uint8_t> bootKeyboardDescriptor();      // interface 0 of keyboards
std::vector<uint8_t> bootMouseDescriptor();         // interface 0 of mice
std::vector<uint8_t> commandInterfaceDescriptor();  // interface 1 (four collections)
std::vector<uint8_t> headsetDescriptor();           // interface 3 of the headset

}  // namespace zr::sim

#pragma once
// DeviceSummary: what a device page shows before its settings pages exist — the connection,
// the USB IDs, the firmware release (bcdDevice) and the device information record. Read on the
// model's worker (readDeviceSummary), shown on the GUI thread.

#include <QMetaType>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/devices/usb_device.h"

namespace zr::app {

struct DeviceSummary {
  bool opened = false;
  bool receiver = false;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t firmware = 0;      // bcdDevice of the command interface
  std::vector<uint8_t> info;  // empty when the device has none or it was not read yet
};

// Reads the summary from the model; call on the model's worker.
DeviceSummary readDeviceSummary(devices::CTarvixUSBDevice& model);

// "1.02" for 0x0102; "—" for 0.
QString firmwareText(uint16_t bcd);
// "294B:2004".
QString usbIdText(uint16_t vendorId, uint16_t productId);
// The bytes in hex, 17 per line.
QString infoHexText(const std::vector<uint8_t>& info, std::size_t bytesPerLine = 17);

}  // namespace zr::app

Q_DECLARE_METATYPE(zr::app::DeviceSummary)

#pragma once
// The answer to the device-table query from other programs: a 1024-byte block of little-endian
// 32-bit integers — this build's four version numbers 2, 3, 0, 2, the number of device-page
// rows, then each row's vendor ID, product ID and device type; the rest is zero.

#include <QByteArray>

#include "core/hid/device_table.h"

namespace zr::app {

inline constexpr int kDeviceTableBlockSize = 1024;

QByteArray deviceTableBlock(const hid::DeviceTable& table);

}  // namespace zr::app

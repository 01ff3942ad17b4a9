#pragma once
// The answer to the device-table query of companion programs: 1024 bytes holding 32-bit
// little-endian integers: this build's protocol numbers 2, 3, 0, 2, the number of device pages,
// then vendor ID, product ID and device type of each page; the rest is zero. Rows that do not
// fit the block are left out.

#include <QByteArray>
#include <span>

#include "core/hid/device_table.h"

namespace zr::shell {

inline constexpr int kDeviceTableBlockSize = 1024;

QByteArray deviceTableBlock(std::span<const hid::DevicePageEntry> pages);

}  // namespace zr::shell

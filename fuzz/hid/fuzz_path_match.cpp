// Reads identifiers from arbitrary device paths and runs both matching stages on them against
// the built-in table and one extended by a devices.json document.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/hid/device_table.h"
#include "core/util/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const zr::hid::DeviceTable builtIn;
  static const zr::hid::DeviceTable extended = [] {
    zr::log::setSink([](zr::log::Level, std::string_view) {});
    std::vector<std::string> messages;
    return zr::hid::DeviceTable::fromExtensionText(
        R"({"products": [{"kind": "mouse", "vendorId": "0x1234", "productId": "0x5678"},
                         {"kind": "pad", "vendorId": "0x1234", "productId": "0x0001"}]})",
        messages);
  }();
  if (size < 4) {
    return 0;
  }
  // First four bytes: the usage page and usage the capabilities would report.
  const auto usagePage = static_cast<uint16_t>(data[0] | (data[1] << 8));
  const auto usage = static_cast<uint16_t>(data[2] | (data[3] << 8));
  const std::string_view path(reinterpret_cast<const char*>(data + 4), size - 4);
  for (const auto* table : {&builtIn, &extended}) {
    zr::hid::DeviceInterfaceEntry record = zr::hid::recordFromPath(path);
    const bool first = table->matchesPathIdentifiers(record);
    record.usagePage = usagePage;
    record.usage = usage;
    const bool second = table->matchesFullIdentity(record);
    // A full match is always a path match, and it names a real row's type and role.
    if (second && (!first || table->findInterfaceRow(record.vendorId, record.productId,
                                                     record.deviceType, record.role) < 0)) {
      __builtin_trap();
    }
    (void)table->resolvePageRow(record);
  }
  return 0;
}

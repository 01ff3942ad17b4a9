// Parses arbitrary bytes as a report descriptor and, when that succeeds, decodes the rest of the
// input as a report of every collection and type.

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/hid/report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  // First byte: how much of the input is descriptor; the rest is a report.
  const std::size_t split = size == 1 ? 0 : 1 + data[0] % (size - 1);
  const std::span<const uint8_t> descriptor(data + 1, split);
  const std::span<const uint8_t> report(data + 1 + split, size - 1 - split);
  const auto parsed = zr::hid::ReportDescriptor::parse(descriptor);
  if (!parsed) {
    return 0;
  }
  for (const auto& collection : parsed->collections) {
    for (auto type :
         {zr::hid::ReportType::Input, zr::hid::ReportType::Output, zr::hid::ReportType::Feature}) {
      for (const auto& cap : collection.buttonCapsOf(type)) {
        (void)zr::hid::usagesDown(collection, type, cap.usagePage, report);
        (void)collection.maxUsageListLength(type, cap.usagePage);
      }
      for (const auto& cap : collection.valueCapsOf(type)) {
        uint32_t status = 0;
        (void)zr::hid::rawUsageValue(collection, type, cap.usagePage, cap.usageMin, report);
        (void)zr::hid::scaledUsageValue(collection, type, cap.usagePage, cap.usageMax, report,
                                        status);
      }
    }
  }
  return 0;
}

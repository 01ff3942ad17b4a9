#pragma once
// HID report-descriptor parser. It finds the top-level application collections of a descriptor
// with their usage page and usage, the reports each collection uses per report type (input,
// output, feature) with their lengths, and the button and value capabilities that parsing an
// input report needs. Report lengths count the report-ID byte, which is always present in the
// reports HidDevice hands out (0 when the device uses no report IDs).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zr::hid {

enum class ReportType : uint8_t { Input = 0, Output = 1, Feature = 2 };
inline constexpr std::size_t kReportTypeCount = 3;

// One data field: what one Input, Output or Feature item declared.
struct ReportField {
  ReportType type = ReportType::Input;
  uint8_t reportId = 0;
  uint32_t bitOffset = 0;   // of the first element, from the byte after the report ID
  uint32_t reportSize = 0;  // bits per element
  uint32_t reportCount = 0;
  uint32_t flags = 0;      // the item's data bits: 0x01 constant, 0x02 variable, 0x04 relative, ...
  uint16_t usagePage = 0;  // page of the field's (first) usage
  bool isRange = false;    // usages usageMin..usageMax rather than the usages list
  uint32_t usageMin = 0;   // extended usages: page << 16 | id
  uint32_t usageMax = 0;
  std::vector<uint32_t> usages;
  int32_t logicalMin = 0;
  int32_t logicalMax = 0;
  int32_t physicalMin = 0;
  int32_t physicalMax = 0;
  uint32_t unit = 0;
  int32_t unitExponent = 0;

  bool isConstant() const { return (flags & 0x01) != 0; }
  bool isArray() const { return (flags & 0x02) == 0; }
  // Arrays and one-bit variables are buttons; wider variables are values.
  bool isButtonField() const { return isArray() || reportSize == 1; }
  // Usage of element `index` of a variable field (the last usage repeats past the end); 0 if none.
  uint32_t variableUsage(uint32_t index) const;
  // Usage an array element value selects; 0 when the value selects none.
  uint32_t arrayUsage(int64_t value) const;
};

// Button capability: a usage range (or one usage) of a button field.
struct ButtonCap {
  uint16_t usagePage = 0;
  uint8_t reportId = 0;
  bool isRange = false;
  uint16_t usageMin = 0;  // equal to usageMax for a single usage
  uint16_t usageMax = 0;
  uint32_t fieldIndex = 0;  // into ApplicationCollection::fields
};

// Value capability: a range of value usages (or one usage) of a value field.
struct ValueCap {
  uint16_t usagePage = 0;
  uint8_t reportId = 0;
  bool isRange = false;
  uint16_t usageMin = 0;
  uint16_t usageMax = 0;
  uint32_t fieldIndex = 0;
  uint32_t firstElement = 0;  // element of the field that holds usageMin
  uint32_t reportCount = 1;   // elements this cap covers
  uint32_t bitSize = 0;
  int32_t logicalMin = 0;
  int32_t logicalMax = 0;
  int32_t physicalMin = 0;
  int32_t physicalMax = 0;
};

struct ApplicationCollection {
  uint16_t usagePage = 0;
  uint16_t usage = 0;
  std::vector<ReportField> fields;
  // Per report type (indexed by ReportType): report IDs used (ascending; {0} without IDs),
  // longest report in bytes with the ID byte (0 when the type is unused), capabilities.
  std::array<std::vector<uint8_t>, kReportTypeCount> reportIds;
  std::array<uint16_t, kReportTypeCount> reportLength{};
  std::array<std::vector<ButtonCap>, kReportTypeCount> buttonCaps;
  std::array<std::vector<ValueCap>, kReportTypeCount> valueCaps;

  const std::vector<uint8_t>& reportIdsOf(ReportType type) const {
    return reportIds[static_cast<std::size_t>(type)];
  }
  uint16_t reportLengthOf(ReportType type) const {
    return reportLength[static_cast<std::size_t>(type)];
  }
  const std::vector<ButtonCap>& buttonCapsOf(ReportType type) const {
    return buttonCaps[static_cast<std::size_t>(type)];
  }
  const std::vector<ValueCap>& valueCapsOf(ReportType type) const {
    return valueCaps[static_cast<std::size_t>(type)];
  }
  // Most usages of one page that can be down at once in reports of a type.
  uint32_t maxUsageListLength(ReportType type, uint16_t usagePage) const;
};

struct ReportDescriptor {
  std::vector<ApplicationCollection> collections;  // top-level application collections
  bool usesReportIds = false;

  // Parses a descriptor; nullopt (with a reason in error, when given) if it is malformed. Never
  // reads outside the span; sizes and nesting are bounded.
  static std::optional<ReportDescriptor> parse(std::span<const uint8_t> bytes,
                                               std::string* error = nullptr);
};

// Status of one parsed-report entry.
inline constexpr uint32_t kUnpackOk = 0;
inline constexpr uint32_t kUnpackBufferTooSmall = 1;  // more usages down than the entry holds
inline constexpr uint32_t kUnpackNullValue = 2;       // value outside its logical range
inline constexpr uint32_t kUnpackBadRange = 3;        // no valid logical range to scale with

// Reading reports (the report-ID byte first, as HidDevice reads them).
// Usages of usagePage that are down in an input report of collection c.
std::vector<uint16_t> usagesDown(const ApplicationCollection& c, ReportType type,
                                 uint16_t usagePage, std::span<const uint8_t> report);
// Raw value of a value usage; nullopt when the report lacks it (other report ID, too short) or
// the usage is a value array of several elements.
std::optional<uint32_t> rawUsageValue(const ApplicationCollection& c, ReportType type,
                                      uint16_t usagePage, uint16_t usage,
                                      std::span<const uint8_t> report);
// Raw value scaled from the logical to the physical range; status says why not when nullopt.
std::optional<int32_t> scaledUsageValue(const ApplicationCollection& c, ReportType type,
                                        uint16_t usagePage, uint16_t usage,
                                        std::span<const uint8_t> report, uint32_t& status);

}  // namespace zr::hid

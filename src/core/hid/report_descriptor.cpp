/*
 * Parses HID report-descriptor bytes into top-level application collections, then reads button and
 * value data out of reports using the result. ReportDescriptor::parse runs a one-shot Parser over
 * the items. The Parser keeps global state with a Push/Pop stack, local usages that reset after
 * each main item, a collection depth, and running bit totals per report type and report ID. Each
 * Input, Output or Feature item inside an application collection becomes a ReportField plus button
 * or value caps, and finish() derives report IDs and lengths from the totals. usagesDown,
 * rawUsageValue and scaledUsageValue look up fields or caps and pull bits from a report whose
 * first byte is the report ID.
 */
#include "core/hid/report_descriptor.h"

#include <algorithm>
#include <climits>

namespace zr::hid {
namespace {

// Bounds that keep a hostile descriptor from costing unbounded time or memory.
constexpr std::size_t kMaxCollectionDepth = 64;
constexpr std::size_t kMaxPushDepth = 16;
constexpr std::size_t kMaxLocalUsages = 4096;
// One item can declare at most 256 × 65536 = 2^24 bits. The totals are kept in uint64_t, so the
// sum cannot wrap before the length check in dataItem.
constexpr uint32_t kMaxReportCount = 65536;
constexpr uint32_t kMaxReportSizeBits = 256;
constexpr uint64_t kMaxReportBytes = 16384;  // without the report-ID byte

// Taken from bits 2–3 of the item prefix. Value 3 is reserved and is skipped by run.
enum ItemType : uint8_t { kMain = 0, kGlobal = 1, kLocal = 2 };

enum MainTag : uint8_t {
  kInput = 0x8,
  kOutput = 0x9,
  kCollection = 0xA,
  kFeature = 0xB,
  kEndCollection = 0xC,
};

enum GlobalTag : uint8_t {
  kUsagePage = 0x0,
  kLogicalMin = 0x1,
  kLogicalMax = 0x2,
  kPhysicalMin = 0x3,
  kPhysicalMax = 0x4,
  kUnitExponent = 0x5,
  kUnit = 0x6,
  kReportSize = 0x7,
  kReportId = 0x8,
  kReportCount = 0x9,
  kPush = 0xA,
  kPop = 0xB,
};

enum LocalTag : uint8_t { kUsage = 0x0, kUsageMin = 0x1, kUsageMax = 0x2 };

constexpr uint8_t kApplicationCollection = 0x01;

// Data bytes as read little-endian. Size 0 (no data bytes) makes asSigned return 0, so an empty
// Logical Minimum reads as 0. For example, raw 0xFF reads as -1 with size 1 and as 255 with size
// 2.
struct ItemValue {
  uint32_t raw = 0;  // zero-extended
  uint8_t size = 0;  // bytes: 0, 1, 2 or 4

  int32_t asSigned() const {
    switch (size) {
      case 1:
        return static_cast<int8_t>(raw);
      case 2:
        return static_cast<int16_t>(raw);
      case 4:
        return static_cast<int32_t>(raw);
      default:
        return 0;
    }
  }
};

// State that persists across main items until changed. Push copies all of it and Pop restores all
// of it, report ID included. reportId 0 means no Report ID item has been seen.
struct Globals {
  uint16_t usagePage = 0;
  ItemValue logicalMin, logicalMax, physicalMin, physicalMax;
  ItemValue unitExponent;
  uint32_t unit = 0;
  uint32_t reportSize = 0;
  uint32_t reportCount = 0;
  uint8_t reportId = 0;
};

// A usage as written: with 4 bytes it names its page, otherwise the page is the global one in
// force at the main item.
struct LocalUsage {
  uint32_t value = 0;
  uint8_t size = 0;
};

// Usages gathered for the next main item. mainItem clears them after every main item, collections
// and unknown tags included.
struct Locals {
  std::vector<LocalUsage> usages;
  std::optional<LocalUsage> usageMin;
  std::optional<LocalUsage> usageMax;

  void clear() {
    usages.clear();
    usageMin.reset();
    usageMax.reset();
  }
};

// A 1- or 2-byte usage takes the global page. For example, usage 0x30 on page 0x01 becomes
// 0x00010030, while a 4-byte usage 0x00090001 is kept whole.
uint32_t extendUsage(LocalUsage usage, uint16_t page) {
  if (usage.size == 4) {
    return usage.value;
  }
  return (static_cast<uint32_t>(page) << 16) | (usage.value & 0xFFFFu);
}

// A maximum is unsigned unless its minimum is negative (the common reading of descriptors that
// write 0xFF for 255 in one byte).
int32_t readMaximum(const ItemValue& minimum, const ItemValue& maximum) {
  // For example, min 0 with max 0xFF in one byte gives 255, and min 0x81 (-127) with max 0x7F
  // gives 127. An unsigned raw value above INT32_MAX is clamped to INT32_MAX.
  if (minimum.asSigned() < 0) {
    return maximum.asSigned();
  }
  return maximum.raw > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX
                                                        : static_cast<int32_t>(maximum.raw);
}

uint16_t pageOf(uint32_t extendedUsage) {
  return static_cast<uint16_t>(extendedUsage >> 16);
}
uint16_t idOf(uint32_t extendedUsage) {
  return static_cast<uint16_t>(extendedUsage & 0xFFFFu);
}

// Reads `count` bits (at most 32 kept) at bitOffset of the data after the report-ID byte.
std::optional<uint32_t> extractBits(std::span<const uint8_t> report, uint64_t bitOffset,
                                    uint32_t count) {
  // A report always starts with the ID byte, so an empty span holds no data. The range check runs
  // on the full count in 64 bits, even when count exceeds 32. Bits are taken least-significant
  // first. For example, count 4 at bitOffset 6 takes bits 6–7 of data[0] as the low bits and bits
  // 0–1 of data[1] as the high bits.
  if (report.empty()) {
    return std::nullopt;
  }
  const auto data = report.subspan(1);
  if (bitOffset + count > static_cast<uint64_t>(data.size()) * 8) {
    return std::nullopt;
  }
  uint32_t value = 0;
  const uint32_t kept = std::min<uint32_t>(count, 32);
  for (uint32_t b = 0; b < kept; ++b) {
    const uint64_t bit = bitOffset + b;
    if ((data[static_cast<std::size_t>(bit / 8)] >> (bit % 8)) & 1u) {
      value |= 1u << b;
    }
  }
  return value;
}

// For example, 8 bits with value 0xFE gives 0xFE − 256 = −2 when signed. At 32 bits or more, a
// signed value is reinterpreted as int32_t.
int64_t signExtend(uint32_t value, uint32_t bits, bool isSigned) {
  if (!isSigned || bits == 0 || bits >= 32) {
    return isSigned ? static_cast<int32_t>(value) : static_cast<int64_t>(value);
  }
  const uint32_t signBit = 1u << (bits - 1);
  if ((value & signBit) != 0) {
    return static_cast<int64_t>(value) - (int64_t{1} << bits);
  }
  return value;
}

// Single use: run moves result_ out, so each parse needs a fresh Parser. ReportDescriptor::parse
// builds one per call.
class Parser {
 public:
  std::optional<ReportDescriptor> run(std::span<const uint8_t> bytes, std::string* error) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      const uint8_t prefix = bytes[pos];
      // Layout is prefix, data size, tag, data. The first check guarantees bytes[pos + 1] exists
      // before the size is read.
      if (prefix == 0xFE) {  // long item: size, tag, data; carries nothing we use
        if (pos + 3 > bytes.size()) {
          return fail(error, "long item runs past the end", pos);
        }
        const std::size_t dataSize = bytes[pos + 1];
        if (pos + 3 + dataSize > bytes.size()) {
          return fail(error, "long item runs past the end", pos);
        }
        pos += 3 + dataSize;
        continue;
      }
      // Size code 3 means 4 bytes. For example, prefix 0x75 gives size 1, type (0x75 >> 2) & 3 = 1
      // (global) and tag 0x75 >> 4 = 7 (Report Size).
      const uint8_t sizeCode = prefix & 0x03;
      const uint8_t size = sizeCode == 3 ? 4 : sizeCode;
      if (pos + 1 + size > bytes.size()) {
        return fail(error, "item runs past the end", pos);
      }
      ItemValue value;
      value.size = size;
      for (uint8_t i = 0; i < size; ++i) {
        value.raw |= static_cast<uint32_t>(bytes[pos + 1 + i]) << (8 * i);
      }
      const auto type = static_cast<uint8_t>((prefix >> 2) & 0x03);
      const auto tag = static_cast<uint8_t>(prefix >> 4);
      std::string problem;
      bool ok = true;
      switch (type) {
        case kMain:
          ok = mainItem(tag, value, problem);
          break;
        case kGlobal:
          ok = globalItem(tag, value, problem);
          break;
        case kLocal:
          ok = localItem(tag, value, problem);
          break;
        default:
          break;  // reserved item type: skipped
      }
      if (!ok) {
        return fail(error, problem, pos);
      }
      pos += 1 + size;
    }
    // The reported offset is the descriptor length, since no single item is at fault.
    if (depth_ != 0) {
      return fail(error, "a collection is not closed", bytes.size());
    }
    finish();
    return std::move(result_);
  }

 private:
  static std::optional<ReportDescriptor> fail(std::string* error, const std::string& problem,
                                              std::size_t offset) {
    if (error != nullptr) {
      *error = problem + " (at byte " + std::to_string(offset) + ")";
    }
    return std::nullopt;
  }

  // Locals are cleared even when the item fails or its tag is unknown, so usages never carry over
  // to the next main item.
  bool mainItem(uint8_t tag, const ItemValue& value, std::string& problem) {
    bool ok = true;
    switch (tag) {
      case kInput:
        ok = dataItem(ReportType::Input, value.raw, problem);
        break;
      case kOutput:
        ok = dataItem(ReportType::Output, value.raw, problem);
        break;
      case kFeature:
        ok = dataItem(ReportType::Feature, value.raw, problem);
        break;
      case kCollection:
        ok = openCollection(value.raw & 0xFF, problem);
        break;
      case kEndCollection:
        // Returning to depth 0 ends the current application collection. Data items after it are
        // counted in reportBits_ but not recorded until another top-level application collection
        // opens.
        if (depth_ == 0) {
          problem = "End Collection without a collection";
          ok = false;
        } else if (--depth_ == 0) {
          current_.reset();
        }
        break;
      default:
        break;
    }
    locals_.clear();
    return ok;
  }

  bool openCollection(uint32_t kind, std::string& problem) {
    if (depth_ >= kMaxCollectionDepth) {
      problem = "collections nested too deeply";
      return false;
    }
    // Only top-level application collections are recorded. Nested or non-application collections
    // just raise the depth. The usage is the first listed usage, else Usage Minimum, else 0 with
    // page 0.
    if (depth_ == 0 && kind == kApplicationCollection) {
      ApplicationCollection collection;
      uint32_t usage = 0;
      if (!locals_.usages.empty()) {
        usage = extendUsage(locals_.usages.front(), globals_.usagePage);
      } else if (locals_.usageMin) {
        usage = extendUsage(*locals_.usageMin, globals_.usagePage);
      }
      collection.usagePage = pageOf(usage);
      collection.usage = idOf(usage);
      result_.collections.push_back(std::move(collection));
      // Stored as an index, not a pointer, because later push_backs may reallocate collections.
      current_ = result_.collections.size() - 1;
    }
    ++depth_;
    return true;
  }

  bool dataItem(ReportType type, uint32_t flags, std::string& problem) {
    const uint32_t size = globals_.reportSize;
    const uint32_t count = globals_.reportCount;
    if (size > kMaxReportSizeBits) {
      problem = "Report Size above 256 bits";
      return false;
    }
    if (count > kMaxReportCount) {
      problem = "Report Count above 65536";
      return false;
    }
    const auto typeIndex = static_cast<std::size_t>(type);
    // Bits accumulate per type and report ID even outside collections and for constant or
    // zero-sized items, so padding shifts the offsets of later fields.
    uint64_t& bits = reportBits_[typeIndex][globals_.reportId];
    const uint64_t offset = bits;
    bits += static_cast<uint64_t>(size) * count;
    // The limit is 16384 × 8 = 131072 bits, which is why the offset fits the uint32_t bitOffset
    // below.
    if (bits > kMaxReportBytes * 8) {
      problem = "report longer than 16384 bytes";
      return false;
    }
    if (!current_ || size == 0 || count == 0) {
      return true;  // outside any application collection, or no data
    }
    ReportField field;
    field.type = type;
    field.reportId = globals_.reportId;
    field.bitOffset = static_cast<uint32_t>(offset);
    field.reportSize = size;
    field.reportCount = count;
    field.flags = flags;
    field.logicalMin = globals_.logicalMin.asSigned();
    field.logicalMax = readMaximum(globals_.logicalMin, globals_.logicalMax);
    field.physicalMin = globals_.physicalMin.asSigned();
    field.physicalMax = readMaximum(globals_.physicalMin, globals_.physicalMax);
    field.unit = globals_.unit;
    field.unitExponent = globals_.unitExponent.asSigned();
    // If only one bound is given, it stands for both. A maximum on another page is clipped to the
    // minimum's page. For example, min 0x00090001 with a 4-byte max 0x000A0003 gives max
    // 0x0009FFFF. Reversed bounds are swapped.
    if (locals_.usageMin || locals_.usageMax) {
      const LocalUsage low = locals_.usageMin ? *locals_.usageMin : *locals_.usageMax;
      const LocalUsage high = locals_.usageMax ? *locals_.usageMax : *locals_.usageMin;
      field.isRange = true;
      field.usageMin = extendUsage(low, globals_.usagePage);
      field.usageMax = extendUsage(high, globals_.usagePage);
      if (pageOf(field.usageMax) != pageOf(field.usageMin)) {
        field.usageMax = (field.usageMin & 0xFFFF0000u) | 0xFFFFu;
      }
      if (field.usageMax < field.usageMin) {
        std::swap(field.usageMin, field.usageMax);
      }
      field.usagePage = pageOf(field.usageMin);
    } else {
      for (const auto& usage : locals_.usages) {
        field.usages.push_back(extendUsage(usage, globals_.usagePage));
      }
      // With no usages at all, the page is the global one in force at this item.
      field.usagePage = field.usages.empty() ? globals_.usagePage : pageOf(field.usages.front());
    }
    auto& collection = result_.collections[*current_];
    // Taken before the push_back, so it equals the index the field will have in fields.
    const auto fieldIndex = static_cast<uint32_t>(collection.fields.size());
    // Constant fields get no caps but stay in fields. finish() still counts their report IDs.
    if (!field.isConstant()) {
      addCaps(collection, field, fieldIndex);
    }
    collection.fields.push_back(std::move(field));
    return true;
  }

  // A button range yields one cap, and each listed button usage yields its own cap. A value range
  // yields one cap covering every element from element 0.
  static void addCaps(ApplicationCollection& collection, const ReportField& field,
                      uint32_t fieldIndex) {
    const auto typeIndex = static_cast<std::size_t>(field.type);
    if (field.isButtonField()) {
      auto& caps = collection.buttonCaps[typeIndex];
      if (field.isRange) {
        caps.push_back(ButtonCap{field.usagePage, field.reportId, field.usageMin != field.usageMax,
                                 idOf(field.usageMin), idOf(field.usageMax), fieldIndex});
      } else {
        for (uint32_t usage : field.usages) {
          caps.push_back(ButtonCap{pageOf(usage), field.reportId, false, idOf(usage), idOf(usage),
                                   fieldIndex});
        }
      }
      return;
    }
    auto& caps = collection.valueCaps[typeIndex];
    ValueCap cap;
    cap.reportId = field.reportId;
    cap.fieldIndex = fieldIndex;
    cap.bitSize = field.reportSize;
    cap.logicalMin = field.logicalMin;
    cap.logicalMax = field.logicalMax;
    cap.physicalMin = field.physicalMin;
    cap.physicalMax = field.physicalMax;
    if (field.isRange) {
      cap.usagePage = field.usagePage;
      cap.isRange = field.usageMin != field.usageMax;
      cap.usageMin = idOf(field.usageMin);
      cap.usageMax = idOf(field.usageMax);
      cap.firstElement = 0;
      cap.reportCount = field.reportCount;
      caps.push_back(cap);
      return;
    }
    if (field.usages.empty()) {
      cap.usagePage = field.usagePage;
      cap.reportCount = field.reportCount;
      caps.push_back(cap);
      return;
    }
    // One cap per listed usage; the last one takes the remaining elements.
    const uint32_t listed = static_cast<uint32_t>(field.usages.size());
    // Listed usages beyond reportCount get no cap. For example, usages X and Y with reportCount 4
    // give X covering element 0 with count 1, and Y covering elements 1–3 with count 3. These caps
    // keep isRange false.
    const uint32_t n = std::min(listed, field.reportCount);
    for (uint32_t k = 0; k < n; ++k) {
      cap.usagePage = pageOf(field.usages[k]);
      cap.usageMin = cap.usageMax = idOf(field.usages[k]);
      cap.firstElement = k;
      cap.reportCount = k + 1 == n ? field.reportCount - k : 1;
      caps.push_back(cap);
    }
  }

  bool globalItem(uint8_t tag, const ItemValue& value, std::string& problem) {
    switch (tag) {
      case kUsagePage:
        globals_.usagePage = static_cast<uint16_t>(value.raw);
        break;
      case kLogicalMin:
        globals_.logicalMin = value;
        break;
      case kLogicalMax:
        globals_.logicalMax = value;
        break;
      case kPhysicalMin:
        globals_.physicalMin = value;
        break;
      case kPhysicalMax:
        globals_.physicalMax = value;
        break;
      case kUnitExponent:
        globals_.unitExponent = value;
        break;
      case kUnit:
        globals_.unit = value.raw;
        break;
      case kReportSize:
        globals_.reportSize = value.raw;
        break;
      case kReportId:
        // ID 0 is rejected because 0 in the leading byte means no report IDs. The first valid ID
        // marks the whole descriptor as using report IDs.
        if (value.raw == 0 || value.raw > 0xFF) {
          problem = "Report ID must be 1 to 255";
          return false;
        }
        globals_.reportId = static_cast<uint8_t>(value.raw);
        result_.usesReportIds = true;
        break;
      case kReportCount:
        globals_.reportCount = value.raw;
        break;
      case kPush:
        // Bounded so repeated Push items cannot grow the stack without limit.
        if (stack_.size() >= kMaxPushDepth) {
          problem = "Push nested too deeply";
          return false;
        }
        stack_.push_back(globals_);
        break;
      case kPop:
        if (stack_.empty()) {
          problem = "Pop without Push";
          return false;
        }
        globals_ = stack_.back();
        stack_.pop_back();
        break;
      default:
        break;
    }
    return true;
  }

  // A later Usage Minimum or Maximum replaces an earlier one. Only Usage items are kept as a list,
  // bounded by kMaxLocalUsages.
  bool localItem(uint8_t tag, const ItemValue& value, std::string& problem) {
    const LocalUsage usage{value.raw, value.size};
    switch (tag) {
      case kUsage:
        if (locals_.usages.size() >= kMaxLocalUsages) {
          problem = "more than 4096 usages for one item";
          return false;
        }
        locals_.usages.push_back(usage);
        break;
      case kUsageMin:
        locals_.usageMin = usage;
        break;
      case kUsageMax:
        locals_.usageMax = usage;
        break;
      default:
        break;  // designators, strings, delimiters: not needed
    }
    return true;
  }

  // For each collection and type: sorted, unique IDs of its fields, and the longest of their
  // reports. Length is ceil(bits / 8) plus the ID byte, so 13 bits gives 2 + 1 = 3. The totals
  // cover the whole descriptor per type and ID, not just this collection. A type with no fields
  // gets length 0.
  void finish() {
    for (auto& collection : result_.collections) {
      for (std::size_t t = 0; t < kReportTypeCount; ++t) {
        auto& ids = collection.reportIds[t];
        for (const auto& field : collection.fields) {
          if (static_cast<std::size_t>(field.type) == t) {
            ids.push_back(field.reportId);
          }
        }
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        uint64_t longest = 0;
        for (uint8_t id : ids) {
          longest = std::max(longest, (reportBits_[t][id] + 7) / 8 + 1);
        }
        collection.reportLength[t] = static_cast<uint16_t>(longest);
      }
    }
  }

  ReportDescriptor result_;
  Globals globals_;
  Locals locals_;
  std::vector<Globals> stack_;
  std::size_t depth_ = 0;
  std::optional<std::size_t> current_;
  // Bit totals indexed by report type, then by report ID (0 without IDs). Each total is bounded to
  // 131072 by dataItem.
  std::array<std::array<uint64_t, 256>, kReportTypeCount> reportBits_{};
};

// Returns the first cap in list order whose ID, page and usage range match.
const ValueCap* findValueCap(const ApplicationCollection& c, ReportType type, uint16_t usagePage,
                             uint16_t usage, uint8_t reportId) {
  for (const auto& cap : c.valueCapsOf(type)) {
    if (cap.reportId == reportId && cap.usagePage == usagePage && usage >= cap.usageMin &&
        usage <= cap.usageMax) {
      return &cap;
    }
  }
  return nullptr;
}

// Locates the bits of a value usage: nullopt for a value array or a usage past the elements.
std::optional<std::pair<uint64_t, uint32_t>> valueBits(const ApplicationCollection& c,
                                                       const ValueCap& cap, uint16_t usage) {
  // A listed cap covering several elements repeats one usage, so no single value exists. This is
  // the last listed usage taking the rest, or a cap with no usages.
  if (!cap.isRange && cap.reportCount > 1) {
    return std::nullopt;  // several elements share the usage: not one value
  }
  // findValueCap already ensures usageMin ≤ usage. For example, a cap for 0x30–0x32 with count 3
  // and a field at bitOffset 8, size 16: usage 0x31 is element 1, at bit 24, 16 bits long.
  const uint32_t index = usage - cap.usageMin;
  if (index >= cap.reportCount) {
    return std::nullopt;
  }
  const auto& field = c.fields[cap.fieldIndex];
  const uint64_t element = cap.firstElement + index;
  return std::make_pair(field.bitOffset + element * field.reportSize, field.reportSize);
}

}  // namespace

// A range past its end returns usageMax. A list past its end repeats its last usage.
uint32_t ReportField::variableUsage(uint32_t index) const {
  if (isRange) {
    const uint64_t usage = static_cast<uint64_t>(usageMin) + index;
    return usage > usageMax ? usageMax : static_cast<uint32_t>(usage);
  }
  if (usages.empty()) {
    return 0;
  }
  return usages[std::min<std::size_t>(index, usages.size() - 1)];
}

uint32_t ReportField::arrayUsage(int64_t value) const {
  // A value outside the logical range selects nothing. For example, logicalMin 1 with usages A, B,
  // C: value 2 gives index 1, so B.
  if (value < logicalMin || value > logicalMax) {
    return 0;
  }
  const uint64_t index = static_cast<uint64_t>(value - logicalMin);
  if (isRange) {
    const uint64_t usage = usageMin + index;
    return usage > usageMax ? 0 : static_cast<uint32_t>(usage);
  }
  return index < usages.size() ? usages[static_cast<std::size_t>(index)] : 0;
}

// Sums reportCount of the matching non-constant button fields. A field matches by the page of its
// first usage.
uint32_t ApplicationCollection::maxUsageListLength(ReportType type, uint16_t page) const {
  uint32_t total = 0;
  for (const auto& field : fields) {
    if (field.type == type && !field.isConstant() && field.isButtonField() &&
        field.usagePage == page) {
      total += field.reportCount;
    }
  }
  return total;
}

std::optional<ReportDescriptor> ReportDescriptor::parse(std::span<const uint8_t> bytes,
                                                        std::string* error) {
  Parser parser;
  return parser.run(bytes, error);
}

std::vector<uint16_t> usagesDown(const ApplicationCollection& c, ReportType type,
                                 uint16_t usagePage, std::span<const uint8_t> report) {
  std::vector<uint16_t> down;
  if (report.empty()) {
    return down;
  }
  // Only fields declared under this report ID (0 without IDs) are read.
  const uint8_t reportId = report[0];
  for (const auto& field : c.fields) {
    if (field.type != type || field.reportId != reportId || field.isConstant() ||
        !field.isButtonField()) {
      continue;
    }
    // Array indices are sign-extended only when the logical minimum is negative.
    const bool isSigned = field.logicalMin < 0;
    for (uint32_t i = 0; i < field.reportCount; ++i) {
      const uint64_t offset = field.bitOffset + static_cast<uint64_t>(i) * field.reportSize;
      const auto bits = extractBits(report, offset, field.reportSize);
      if (!bits) {
        // Stops only this field; later fields may still lie inside the report.
        break;  // the report is shorter than the field
      }
      uint32_t usage = 0;
      if (field.isArray()) {
        usage = field.arrayUsage(signExtend(*bits, field.reportSize, isSigned));
      } else if (*bits != 0) {
        usage = field.variableUsage(i);
      }
      // Usages on other pages and ID 0 (no selection in an array) are dropped.
      if (usage != 0 && pageOf(usage) == usagePage && idOf(usage) != 0) {
        down.push_back(idOf(usage));
      }
    }
  }
  return down;
}

std::optional<uint32_t> rawUsageValue(const ApplicationCollection& c, ReportType type,
                                      uint16_t usagePage, uint16_t usage,
                                      std::span<const uint8_t> report) {
  if (report.empty()) {
    return std::nullopt;
  }
  const ValueCap* cap = findValueCap(c, type, usagePage, usage, report[0]);
  if (cap == nullptr) {
    return std::nullopt;
  }
  const auto location = valueBits(c, *cap, usage);
  if (!location) {
    return std::nullopt;
  }
  return extractBits(report, location->first, location->second);
}

std::optional<int32_t> scaledUsageValue(const ApplicationCollection& c, ReportType type,
                                        uint16_t usagePage, uint16_t usage,
                                        std::span<const uint8_t> report, uint32_t& status) {
  const auto raw = rawUsageValue(c, type, usagePage, usage, report);
  if (!raw) {
    status = kUnpackBadRange;
    return std::nullopt;
  }
  // Looked up again to get the cap's ranges. rawUsageValue succeeded, so report[0] exists.
  const ValueCap* cap = findValueCap(c, type, usagePage, usage, report[0]);
  if (cap == nullptr) {
    status = kUnpackBadRange;
    return std::nullopt;
  }
  const int64_t lmin = cap->logicalMin;
  const int64_t lmax = cap->logicalMax;
  // An empty or reversed logical range cannot scale. This includes a range where a one-byte 0xFF
  // minimum reads as -1.
  if (lmin >= lmax) {
    status = kUnpackBadRange;
    return std::nullopt;
  }
  const int64_t value = signExtend(*raw, cap->bitSize, lmin < 0);
  if (value < lmin || value > lmax) {
    // A value outside the logical range counts as a null reading, not an error in the range.
    status = kUnpackNullValue;
    return std::nullopt;
  }
  int64_t pmin = cap->physicalMin;
  int64_t pmax = cap->physicalMax;
  // Both physical bounds at zero mean none were given. The logical range is then used and the
  // value comes back unscaled.
  if (pmin == 0 && pmax == 0) {
    pmin = lmin;
    pmax = lmax;
  }
  // Both differences can reach 2^32, so the product needs more than 64 bits.
  __extension__ using Wide = __int128;
  // For example, logical 0..255, physical −100..100 and value 128 give −100 + 128 × 200 / 255 =
  // −100 + 100 = 0. The division truncates toward zero.
  const Wide scaled = pmin + static_cast<Wide>(value - lmin) * (pmax - pmin) / (lmax - lmin);
  status = kUnpackOk;
  return static_cast<int32_t>(std::clamp<Wide>(scaled, INT32_MIN, INT32_MAX));
}

}  // namespace zr::hid

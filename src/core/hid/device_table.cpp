/*
 * Holds the fixed device tables and the helpers that match HID device paths against them. The
 * built-in interface, page and model rows are built once in static arrays, and each DeviceTable
 * copies them so that an extension can fill in IDs per instance. A path is read into four
 * identifiers, matched first on those identifiers and then on usage page and usage, which fills in
 * type and role. Page lookups map a receiver slot to the page of its cable partner.
 */
#include "core/hid/device_table.h"

#include <array>
#include <cctype>
#include <cstdlib>

namespace zr::hid {
namespace {

// inUse is always 0 and devicePath stays empty, so every row copied by makeSlotList starts as a
// free slot.
DeviceInterfaceEntry row(uint16_t vendorId, uint16_t productId, uint16_t interfaceNumber,
                         uint16_t collectionNumber, uint16_t deviceType, uint16_t role,
                         uint16_t usagePage, uint16_t usage, uint16_t hasPartner,
                         uint16_t partnerRow) {
  DeviceInterfaceEntry entry;
  entry.vendorId = vendorId;
  entry.productId = productId;
  entry.interfaceNumber = interfaceNumber;
  entry.collectionNumber = collectionNumber;
  entry.deviceType = deviceType;
  entry.role = role;
  entry.inUse = 0;
  entry.usagePage = usagePage;
  entry.usage = usage;
  entry.hasPartner = hasPartner;
  entry.partnerRow = partnerRow;
  return entry;
}

// Role is always 0, so findPageRow finds these rows only for role 0; an auxiliary slot (role 255)
// gets -1.
DevicePageEntry pageRow(DeviceKind kind, int32_t classIndex, int32_t vendorId, int32_t productId,
                        int32_t deviceType, const char* pageXml, int32_t ledCount, int32_t keyCount,
                        int32_t showsPower) {
  DevicePageEntry entry;
  entry.optionXml = "XML\\CustomControlXML\\DeviceOption.xml";
  entry.headerName = "tab_header_device";
  entry.powerSwitchName = "device_power_switch";
  entry.kind = kind;
  entry.classIndex = classIndex;
  entry.vendorId = vendorId;
  entry.productId = productId;
  entry.deviceType = deviceType;
  entry.role = 0;
  entry.pageXml = pageXml;
  entry.lightControlName = "brimo_light";
  entry.ledCount = ledCount;
  entry.keyCount = keyCount;
  entry.showsPower = showsPower;
  entry.extra = -1;
  return entry;
}

ModelEntry modelRow(int32_t kindCode, const char* modelCode, const char* productName,
                    const char* shortName, const char* version) {
  ModelEntry entry;
  entry.kindCode = kindCode;
  entry.flag = 1;
  entry.reserved = 0;
  entry.maker = "BRIMO";
  entry.modelCode = modelCode;
  entry.productName = productName;
  entry.shortName = shortName;
  entry.version = version;
  return entry;
}

// The -1 for a non-hex character is what ends the digit run in hexAfterMarker.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Position just after the first case-insensitive occurrence of marker, or npos.
std::size_t findAfterMarker(std::string_view text, std::string_view marker) {
  if (marker.size() > text.size()) {
    return std::string_view::npos;
  }
  for (std::size_t i = 0; i + marker.size() <= text.size(); ++i) {
    bool equal = true;
    for (std::size_t k = 0; k < marker.size(); ++k) {
      const auto a = static_cast<unsigned char>(text[i + k]);
      const auto b = static_cast<unsigned char>(marker[k]);
      // Each character is cast to unsigned char before tolower, which is required for bytes above
      // 0x7F; this lets "VID_" match "vid_".
      if (std::tolower(a) != std::tolower(b)) {
        equal = false;
        break;
      }
    }
    if (equal) {
      return i + marker.size();
    }
  }
  return std::string_view::npos;
}

uint16_t hexAfterMarker(std::string_view text, std::string_view marker) {
  std::size_t pos = findAfterMarker(text, marker);
  if (pos == std::string_view::npos) {
    return 0;
  }
  // Keeping only the low 16 bits while reading equals truncating the whole number.
  uint32_t value = 0;
  for (; pos < text.size(); ++pos) {
    const int digit = hexDigit(text[pos]);
    if (digit < 0) {
      break;
    }
    // Example: "vid_12345" reads 1, 0x12, 0x123, 0x1234 and then 0x2345, the low 16 bits of
    // 0x12345. A marker with no digits after it gives 0, the same as an absent marker.
    value = ((value << 4) | static_cast<uint32_t>(digit)) & 0xFFFFu;
  }
  return static_cast<uint16_t>(value);
}

}  // namespace

uint16_t partnerType(uint16_t deviceType) {
  switch (deviceType) {
    case 1:
      return 9;
    case 9:
      return 1;
    case 2:
      return 6;
    case 6:
      return 2;
    default:
      return 0;
  }
}

bool isKnownDeviceType(uint16_t deviceType) {
  return kindFromDeviceType(deviceType).has_value();
}

// Each command row's partnerRow names the command row of the other connection, and each auxiliary
// row names the other auxiliary row: 0↔2, 1↔3, 4↔6, 5↔7. Rows with vendor and product 0 stay 0
// until an extension fills them.
std::span<const DeviceInterfaceEntry> builtInInterfaceRows() {
  // clang-format off
  static const std::array<DeviceInterfaceEntry, kInterfaceRowCount> rows = {
      //  vendor  product mi col type role  page    usage  partner row
      row(0x294B, 0x2004, 1, 4, 1, 0,   0xFF1C, 0x0092, 1, 2),
      row(0x294B, 0x2004, 1, 3, 1, 255, 0x000C, 0x0001, 1, 3),
      row(0x0000, 0x0000, 1, 4, 9, 0,   0xFF1C, 0x0092, 1, 0),
      row(0x0000, 0x0000, 1, 3, 9, 255, 0x000C, 0x0001, 1, 1),
      row(0x0000, 0x0000, 1, 4, 2, 0,   0xFF1C, 0x0092, 1, 6),
      row(0x0000, 0x0000, 1, 3, 2, 255, 0x000C, 0x0001, 1, 7),
      row(0x0000, 0x0000, 1, 4, 6, 0,   0xFF1C, 0x0092, 1, 4),
      row(0x0000, 0x0000, 1, 3, 6, 255, 0x000C, 0x0001, 1, 5),
      row(0x0000, 0x0000, 1, 4, 3, 0,   0xFF1C, 0x0092, 0, 0),
      row(0x0000, 0x0000, 1, 3, 3, 255, 0x000C, 0x0001, 0, 0),
      row(0x0C76, 0x1630, 3, 0, 7, 0,   0x000C, 0x0001, 0, 0),
  };
  // clang-format on
  return rows;
}

// There is no row for types 6 or 9. resolvePageRow and boundPageRow send those slots to the mouse
// and keyboard cable rows. The mouse and pad rows keep IDs 0 until an extension fills them.
std::span<const DevicePageEntry> builtInPageRows() {
  // clang-format off
  static const std::array<DevicePageEntry, kPageRowCount> rows = {
      pageRow(DeviceKind::Mouse,    1, 0,      0,      2, "XML\\DeviceXml\\mousedevice.xml",    15,  11,  1),
      pageRow(DeviceKind::Keyboard, 0, 0x294B, 0x2004, 1, "XML\\DeviceXml\\keyboarddevice.xml", 126, 126, 0),
      pageRow(DeviceKind::MousePad, 2, 0,      0,      3, "XML\\DeviceXml\\mousepaddevice.xml", 15,  0,   0),
      pageRow(DeviceKind::Headset,  3, 0x0C76, 0x1630, 7, "XML\\DeviceXml\\ri6533device.xml",   13,  0,   0),
  };
  // clang-format on
  return rows;
}

std::span<const ModelEntry> builtInModelRows() {
  static const std::array<ModelEntry, kModelRowCount> rows = {
      modelRow(1, "MX7001", "MS", "MS", ""),
      modelRow(1, "MX7002", "ZR Keyboard", "ZR Keyboard", ""),
      modelRow(2, "MX7003_1", "MX7004", "MX7004", ""),
      modelRow(0, "ALL", "ZR Keyboard", "AP", "V1.0.0.0"),
  };
  return rows;
}

// Example: "...vid_294b&pid_2004&mi_01&col04..." gives 0x294B, 0x2004, 1, 4. The collection number
// is hexadecimal too, so "col10" gives 16.
PathIdentifiers parsePathIdentifiers(std::string_view path) {
  PathIdentifiers ids;
  ids.vendorId = hexAfterMarker(path, "vid_");
  ids.productId = hexAfterMarker(path, "pid_");
  ids.interfaceNumber = hexAfterMarker(path, "&mi_");
  ids.collectionNumber = hexAfterMarker(path, "&col");
  return ids;
}

// Type, role, usage page and usage stay 0 here. No built-in row has usage page 0, so
// matchesFullIdentity succeeds only after the caller has set usagePage and usage.
DeviceInterfaceEntry recordFromPath(std::string_view path) {
  const PathIdentifiers ids = parsePathIdentifiers(path);
  DeviceInterfaceEntry record;
  record.vendorId = ids.vendorId;
  record.productId = ids.productId;
  record.interfaceNumber = ids.interfaceNumber;
  record.collectionNumber = ids.collectionNumber;
  record.devicePath = std::string(path);
  return record;
}

DeviceTable::DeviceTable() {
  const auto interfaces = builtInInterfaceRows();
  const auto pages = builtInPageRows();
  const auto models = builtInModelRows();
  interfaceRows_.assign(interfaces.begin(), interfaces.end());
  pageRows_.assign(pages.begin(), pages.end());
  modelRows_.assign(models.begin(), models.end());
}

// The first match wins. A lookup with vendor and product 0 can hit a row the extension left
// unfilled.
int DeviceTable::findInterfaceRow(uint16_t vendorId, uint16_t productId, uint16_t deviceType,
                                  uint16_t role) const {
  for (std::size_t i = 0; i < interfaceRows_.size(); ++i) {
    const auto& r = interfaceRows_[i];
    if (r.vendorId == vendorId && r.productId == productId && r.deviceType == deviceType &&
        r.role == role) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int DeviceTable::findPageRow(int32_t vendorId, int32_t productId, int32_t deviceType,
                             int32_t role) const {
  for (std::size_t i = 0; i < pageRows_.size(); ++i) {
    const auto& r = pageRows_[i];
    if (r.vendorId == vendorId && r.productId == productId && r.deviceType == deviceType &&
        r.role == role) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Usage is ignored, so command and auxiliary rows share a match as long as their collection
// numbers do. Collections 4 and 3 of row 0 and row 1 both pass this stage.
bool DeviceTable::matchesPathIdentifiers(const DeviceInterfaceEntry& record) const {
  for (const auto& r : interfaceRows_) {
    if (r.vendorId == record.vendorId && r.productId == record.productId &&
        r.collectionNumber == record.collectionNumber &&
        r.interfaceNumber == record.interfaceNumber) {
      return true;
    }
  }
  return false;
}

// Example: 0x294B, 0x2004, interface 1, collection 3, page 0x000C, usage 1 matches row 1, and the
// record gets type 1 and role 255. The record is changed only on a match.
bool DeviceTable::matchesFullIdentity(DeviceInterfaceEntry& record) const {
  for (const auto& r : interfaceRows_) {
    if (r.vendorId == record.vendorId && r.productId == record.productId &&
        r.collectionNumber == record.collectionNumber &&
        r.interfaceNumber == record.interfaceNumber && r.usagePage == record.usagePage &&
        r.usage == record.usage) {
      record.deviceType = r.deviceType;
      record.role = r.role;
      return true;
    }
  }
  return false;
}

// Example: a slot copied from row 6 (type 6, partner 4) is looked up as type 2 with row 4's IDs.
// The extension writes the same IDs into row 4 and page row 0, so this finds page row 0.
int DeviceTable::resolvePageRow(const DeviceSlot& slot) const {
  int32_t vendorId = slot.vendorId;
  int32_t productId = slot.productId;
  int32_t type = slot.deviceType;
  if (slot.deviceType == static_cast<uint16_t>(DeviceType::MouseReceiver)) {
    type = static_cast<int32_t>(DeviceType::MouseCable);
    // The bounds check keeps a bad partnerRow from indexing past the table. Without a usable
    // partner, the slot's own IDs are used with type 2.
    if (slot.hasPartner != 0 && slot.partnerRow < interfaceRows_.size()) {
      const auto& partner = interfaceRows_[slot.partnerRow];
      vendorId = partner.vendorId;
      productId = partner.productId;
    }
  }
  return findPageRow(vendorId, productId, type, slot.role);
}

// Example: a slot from row 2 (type 9, partner row 0 of type 1) looks up 0x294B, 0x2004, type 1,
// role 0, which is page row 1.
int DeviceTable::boundPageRow(const DeviceSlot& slot) const {
  if (slot.deviceType == static_cast<uint16_t>(DeviceType::KeyboardReceiver) &&
      slot.hasPartner != 0 && slot.partnerRow < interfaceRows_.size()) {
    const DeviceInterfaceEntry& partner = interfaceRows_[slot.partnerRow];
    // If the partner is not a keyboard cable row, control falls through to resolvePageRow. Type 9
    // has no page row, so that lookup gives -1.
    if (partner.deviceType == static_cast<uint16_t>(DeviceType::KeyboardCable)) {
      return findPageRow(partner.vendorId, partner.productId, partner.deviceType, slot.role);
    }
  }
  return resolvePageRow(slot);
}

}  // namespace zr::hid

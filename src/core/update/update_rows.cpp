/*
 * Builds the rows an update check asks about. attachedProducts turns the device layer's slots and
 * nodes into products with firmware versions. buildUpdateRows matches each model entry to a
 * product kind by its position in the table and gives that row the version of an attached product
 * of the kind; the application's entry instead reads its own version text as a number. The key,
 * request body, shown version and name are then built from a row alone, so they can be called in
 * any order once the rows exist.
 */
#include "core/update/update_rows.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/util/version_text.h"

namespace zr::update {
namespace {

constexpr std::string_view kApplicationModel = "ALL";

// Model entries in table order, by the product each one describes.
constexpr std::array<DeviceKind, 3> kEntryKinds{DeviceKind::Mouse, DeviceKind::Keyboard,
                                                DeviceKind::Headset};

}  // namespace

std::vector<AttachedProduct> attachedProducts(std::span<const hid::DeviceSlot> slots,
                                              std::span<const hid::HidNodeInfo> nodes) {
  std::vector<AttachedProduct> products;
  for (const hid::DeviceSlot& slot : slots) {
    if (slot.inUse == 0 || slot.role != hid::kRoleCommand) {
      continue;
    }
    // The path is cut at its first '#'. With no '#', find gives npos and the whole path is kept,
    // so "a#b#c" looks up "a" and "abc" looks up "abc"; the first node with an equal path is used.
    const auto kind = kindFromDeviceType(slot.deviceType);
    const std::string_view nodePath =
        std::string_view(slot.devicePath).substr(0, slot.devicePath.find('#'));
    const auto node = std::find_if(nodes.begin(), nodes.end(), [&](const hid::HidNodeInfo& n) {
      return n.nodePath == nodePath;
    });
    if (!kind || node == nodes.end()) {
      continue;
    }
    const auto type = static_cast<hid::DeviceType>(slot.deviceType);
    // Only the two receiver device types mark a product as reached through a receiver; every other
    // known type counts as its cable.
    products.push_back(
        {*kind, node->version,
         type == hid::DeviceType::KeyboardReceiver || type == hid::DeviceType::MouseReceiver});
  }
  return products;
}

std::optional<DeviceKind> modelEntryKind(const hid::ModelEntry& entry, std::size_t index) {
  // The application's entry is tested first, so it gives nullopt even at index 0 to 2; index 3 and
  // above have no kind.
  if (entry.modelCode == kApplicationModel || index >= kEntryKinds.size()) {
    return std::nullopt;
  }
  return kEntryKinds[index];
}

std::uint32_t applicationVersionNumber(std::string_view versionText) {
  // Only one leading V or v is dropped and dots are skipped anywhere, so "1..2" gives 12; any
  // other character, such as a space or a second V, gives 0.
  if (!versionText.empty() && (versionText.front() == 'V' || versionText.front() == 'v')) {
    versionText.remove_prefix(1);
  }
  std::uint64_t value = 0;
  bool anyDigit = false;
  for (char c : versionText) {
    if (c == '.') {
      continue;
    }
    if (c < '0' || c > '9') {
      return 0;
    }
    anyDigit = true;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > 0xFFFFFFFFu) {
      return 0;
    }
  }
  return anyDigit ? static_cast<std::uint32_t>(value) : 0;
}

std::vector<UpdateRow> buildUpdateRows(std::span<const hid::ModelEntry> entries,
                                       std::span<const AttachedProduct> attached) {
  std::vector<UpdateRow> rows;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const hid::ModelEntry& entry = entries[i];
    UpdateRow row;
    row.kind = modelEntryKind(entry, i);
    row.formatCode = entry.kindCode;
    row.secondNumber = entry.flag;
    row.maker = entry.maker;
    row.model = entry.modelCode;
    row.deviceName = entry.productName;
    row.displayName = entry.shortName;
    row.versionText = entry.version;
    if (entry.modelCode == kApplicationModel) {
      row.currentVersion = applicationVersionNumber(entry.version);
    } else if (row.kind) {
      const AttachedProduct* chosen = nullptr;
      for (const AttachedProduct& product : attached) {
        // A product replaces the chosen one only while that one is null or through a receiver, so
        // the first cable product of the kind sticks: receiver, cable, receiver picks the cable,
        // and three receiver products pick the last.
        if (product.kind == *row.kind && (chosen == nullptr || chosen->throughReceiver)) {
          chosen = &product;
        }
      }
      if (chosen != nullptr) {
        row.currentVersion = chosen->firmwareVersion;
        if (chosen->throughReceiver) {
          row.secondNumber = -1;
        }
      }
    }
    if (row.currentVersion != 0) {
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

std::string applicationKey(const UpdateRow& row) {
  if (row.currentVersion == 0) {
    return "NULL";
  }
  return row.maker + "_" + std::to_string(row.formatCode) + "_" + row.model + "_" + row.deviceName +
         "_" + std::to_string(row.secondNumber);
}

std::string requestBodyText(const UpdateRow& row) {
  char version[16];
  // 16 bytes hold any 32-bit value, at most 10 decimal or 8 hexadecimal digits plus the
  // terminator; version 0x0105 prints as "105" in hexadecimal, 1203 as "1203" in decimal.
  std::snprintf(version, sizeof version, row.format() == VersionFormat::Hexadecimal ? "%x" : "%u",
                static_cast<unsigned>(row.currentVersion));
  return "app_key=" + applicationKey(row) + "&version=" + version;
}

std::vector<std::uint8_t> requestBody(const UpdateRow& row) {
  const std::string text = requestBodyText(row);
  std::vector<std::uint8_t> body(text.begin(), text.end());
  // The NUL goes in as a data byte, so body.size() is the text length plus one.
  body.push_back(0);
  return body;
}

std::string currentVersionText(const UpdateRow& row) {
  if (row.format() == VersionFormat::Decimal) {
    return util::applicationVersionText(row.versionText);
  }
  return util::firmwareVersionText(static_cast<std::uint16_t>(row.currentVersion));
}

std::string rowName(const UpdateRow& row) {
  return row.model == kApplicationModel ? std::string("AP") : row.displayName;
}

}  // namespace zr::update

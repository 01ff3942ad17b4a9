#pragma once
// The items an update check asks about: the application and each attached product, built from
// the device table's model entries, and the request body each one sends.
//
// Model entries are paired with products by kind, not by position in any list: entry 0 is the
// mouse, entry 1 the keyboard, entry 2 the headset, and the entry whose model is "ALL" is the
// application. The mouse pad has no entry and is never checked.
//
//   row version        device rows: the attached product's firmware version (bcdDevice) of its
//                      cable interface, or of its receiver interface when it is attached only
//                      through the receiver (the second number then becomes -1); 0 when the
//                      product is not attached. Application row: the entry's version text
//                      with "V" and every "." removed, read as decimal ("V1.2.0.3" -> 1203).
//   application key    "NULL" for version 0, otherwise maker_format_model_device_second,
//                      e.g. "BRIMO_1_MX7001_MS_1"
//   request body       "app_key=<key>&version=<v>" (v in hexadecimal digits for firmware rows,
//                      decimal for the application) followed by one NUL byte, which is sent
//                      and counted in Content-Length
//   version text       "V%04x" of the version for firmware rows; the entry's version text for
//                      the application
//
// Only rows whose version is not 0 are checked (buildUpdateRows leaves the others out).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/hid/device_table.h"
#include "core/hid/hid_transport.h"
#include "core/util/device_kind.h"

namespace zr::update {

enum class VersionFormat { Decimal, Hexadecimal };

struct UpdateRow {
  std::optional<DeviceKind> kind;  // nullopt: the application
  int formatCode = 0;              // the entry's kind code: 0 decimal, 1 or 2 hexadecimal
  int secondNumber = 1;            // -1 when the version was read through a receiver
  std::uint32_t currentVersion = 0;
  std::string maker;
  std::string model;
  std::string deviceName;
  std::string displayName;
  std::string versionText;  // the entry's own version text ("V1.0.0.0"), empty for devices

  VersionFormat format() const {
    return formatCode == 0 ? VersionFormat::Decimal : VersionFormat::Hexadecimal;
  }
  bool isApplication() const { return !kind.has_value(); }
};

// An attached product as the device layer sees it.
struct AttachedProduct {
  DeviceKind kind = DeviceKind::Keyboard;
  std::uint16_t firmwareVersion = 0;  // bcdDevice of the interface the product is reached on
  bool throughReceiver = false;
};

// The products bound in a slot list (a scan's or the device manager's), each with the firmware
// version of the node its command interface is on (looked up in nodes by the part of the
// slot's path before the first '#').
std::vector<AttachedProduct> attachedProducts(std::span<const hid::DeviceSlot> slots,
                                              std::span<const hid::HidNodeInfo> nodes);

// The product kind of model entry `index`, nullopt for the application's entry and for
// entries no product kind uses.
std::optional<DeviceKind> modelEntryKind(const hid::ModelEntry& entry, std::size_t index);

// "1.2.0.3", "V1.2.0.3" -> 1203; 0 when no digits remain or the number does not fit.
std::uint32_t applicationVersionNumber(std::string_view versionText);

// One row per model entry whose version is known, in table order. When a kind is attached both
// on its cable and through its receiver, the cable wins.
std::vector<UpdateRow> buildUpdateRows(std::span<const hid::ModelEntry> entries,
                                       std::span<const AttachedProduct> attached);

std::string applicationKey(const UpdateRow& row);
std::string requestBodyText(const UpdateRow& row);            // without the terminating NUL
std::vector<std::uint8_t> requestBody(const UpdateRow& row);  // with the terminating NUL
std::string currentVersionText(const UpdateRow& row);
// The name shown for a row: "AP" for the application's entry, else the display name.
std::string rowName(const UpdateRow& row);

}  // namespace zr::update

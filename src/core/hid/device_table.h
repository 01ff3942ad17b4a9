#pragma once
// The supported-device tables: which HID interfaces the system talks to, how each device kind's
// page is built, and the model entries the update check reports. The built-in rows are fixed;
// a user's extension file may fill in the vendor and product IDs the built-in rows leave at 0.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/device_kind.h"

namespace zr::hid {

// Product kind of an interface; the code, not the USB identifiers, decides the device model.
enum class DeviceType : uint16_t {
  KeyboardCable = 1,
  MouseCable = 2,
  MousePad = 3,
  MouseReceiver = 6,
  Headset = 7,
  KeyboardReceiver = 9,
};

// Interface roles.
inline constexpr uint16_t kRoleCommand = 0;      // command packets go here
inline constexpr uint16_t kRoleAuxiliary = 255;  // consumer-control collection of the same device

// The other connection of the same product (1 <-> 9, 2 <-> 6); 0 when there is none.
uint16_t partnerType(uint16_t deviceType);
// True for the codes a device model handles (1, 2, 3, 6, 7, 9).
bool isKnownDeviceType(uint16_t deviceType);

// One supported HID interface: a table row, and at run time a slot an attached interface binds to.
struct DeviceInterfaceEntry {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t interfaceNumber = 0;   // after "&mi_" in the device path
  uint16_t collectionNumber = 0;  // after "&col" in the device path; 0 when absent
  uint16_t deviceType = 0;        // DeviceType code
  uint16_t role = 0;              // kRoleCommand or kRoleAuxiliary
  uint16_t inUse = 0;             // run-time slots: 1 while an interface is bound
  uint16_t usagePage = 0;         // top-level collection usage page
  uint16_t usage = 0;             // top-level collection usage
  uint16_t hasPartner = 0;        // 1: partnerRow names the same interface of the other connection
  uint16_t partnerRow = 0;
  std::string devicePath;  // empty in the table; the bound interface's path in a slot

  DeviceType type() const { return static_cast<DeviceType>(deviceType); }
  bool isFree() const { return inUse == 0 && devicePath.empty(); }
};
using DeviceSlot = DeviceInterfaceEntry;

// How the page of one device kind is built.
struct DevicePageEntry {
  std::string optionXml;
  std::string headerName;
  std::string powerSwitchName;
  DeviceKind kind = DeviceKind::Keyboard;
  int32_t classIndex = 0;
  int32_t vendorId = 0;
  int32_t productId = 0;
  int32_t deviceType = 0;
  int32_t role = 0;
  std::string pageXml;
  std::string lightControlName;
  int32_t ledCount = 0;
  int32_t keyCount = 0;
  int32_t showsPower = 0;
  int32_t extra = -1;
};

// One entry the update check reports.
struct ModelEntry {
  int32_t kindCode = 0;
  int32_t flag = 0;
  int32_t reserved = 0;
  std::string maker;
  std::string modelCode;
  std::string productName;
  std::string shortName;
  std::string version;
};

inline constexpr std::size_t kInterfaceRowCount = 11;
inline constexpr std::size_t kPageRowCount = 4;
inline constexpr std::size_t kModelRowCount = 4;

// The built-in tables, exactly as shipped.
std::span<const DeviceInterfaceEntry> builtInInterfaceRows();
std::span<const DevicePageEntry> builtInPageRows();
std::span<const ModelEntry> builtInModelRows();

// Identifiers read from a device path: case-insensitive search for "vid_", "pid_", "&mi_" and
// "&col", hexadecimal digits after the marker (up to the first non-hex character), truncated to
// 16 bits; an absent marker gives 0.
struct PathIdentifiers {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t interfaceNumber = 0;
  uint16_t collectionNumber = 0;
};
PathIdentifiers parsePathIdentifiers(std::string_view path);
// A record carrying the path's four identifiers (the first matching stage works on these).
DeviceInterfaceEntry recordFromPath(std::string_view path);

// The tables in force: the built-in ones, possibly with IDs filled in by an extension file.
class DeviceTable {
 public:
  // The built-in tables without extension.
  DeviceTable();

  // Built-in tables extended by a JSON text / file. Every problem is appended to messages (and
  // logged as a warning); the entry concerned is ignored, everything else still applies.
  static DeviceTable fromExtensionText(std::string_view jsonText,
                                       std::vector<std::string>& messages,
                                       std::string_view sourceName = "device extension");
  // A missing file is not an error (no message); an unreadable or invalid one is.
  static DeviceTable fromExtensionFile(const std::filesystem::path& file,
                                       std::vector<std::string>& messages);
  // fromExtensionFile(defaultExtensionPath()).
  static DeviceTable loadDefault(std::vector<std::string>& messages);
  // $XDG_CONFIG_HOME/ZR Keyboard/devices.json (XDG_CONFIG_HOME defaults to ~/.config); empty
  // when neither XDG_CONFIG_HOME nor HOME gives a folder.
  static std::filesystem::path defaultExtensionPath();

  std::span<const DeviceInterfaceEntry> interfaceRows() const { return interfaceRows_; }
  std::span<const DevicePageEntry> pageRows() const { return pageRows_; }
  std::span<const ModelEntry> modelRows() const { return modelRows_; }

  // Index of the first row whose four fields equal the arguments, or -1.
  int findInterfaceRow(uint16_t vendorId, uint16_t productId, uint16_t deviceType,
                       uint16_t role) const;
  int findPageRow(int32_t vendorId, int32_t productId, int32_t deviceType, int32_t role) const;

  // First stage: some row has the record's vendor, product, collection and interface numbers.
  bool matchesPathIdentifiers(const DeviceInterfaceEntry& record) const;
  // Second stage: on the first row whose vendor, product, collection, interface, usage page and
  // usage equal the record's, copies that row's type and role into the record; true then.
  bool matchesFullIdentity(DeviceInterfaceEntry& record) const;

  // Page row for a slot: its own IDs, type and role, except that type 6 is taken as 2 with the
  // IDs of its partner row when it has one. -1: no page.
  int resolvePageRow(const DeviceSlot& slot) const;
  // The page a slot's device model is bound to. A keyboard receiver slot (type 9) has no page
  // of its own and shares the page of its partner, the keyboard's cable connection, exactly as
  // a mouse receiver shares the mouse's; every other slot gets resolvePageRow's page.
  int boundPageRow(const DeviceSlot& slot) const;

  // A fresh run-time slot list: one free slot per interface row, in row order.
  std::vector<DeviceSlot> makeSlotList() const { return interfaceRows_; }

 private:
  std::vector<DeviceInterfaceEntry> interfaceRows_;
  std::vector<DevicePageEntry> pageRows_;
  std::vector<ModelEntry> modelRows_;

  friend class DeviceTableExtender;
};

}  // namespace zr::hid

/*
 * Runs the two-stage match of one enumerated HID path against the device table and records the
 * result in the caller's slot list. matchAndBind drives it. A path that is already bound is
 * reported at once. Otherwise the path's own identifiers must be known to the table and fit a free
 * slot. Only then is the probe opened for reading, and the reported IDs and usage replace the path
 * values before the full identity check and bindSlot.
 */
#include "core/protocol/interface_binding.h"

namespace zr::protocol {
namespace {

// Compares only the four first-stage identifiers; usage page, usage, type and role are left out
// here.
bool samePathIdentifiers(const hid::DeviceSlot& slot, const hid::DeviceInterfaceEntry& record) {
  return slot.vendorId == record.vendorId && slot.productId == record.productId &&
         slot.interfaceNumber == record.interfaceNumber &&
         slot.collectionNumber == record.collectionNumber;
}

bool sameIdentity(const hid::DeviceSlot& slot, const hid::DeviceInterfaceEntry& identity) {
  return samePathIdentifiers(slot, identity) && slot.usagePage == identity.usagePage &&
         slot.usage == identity.usage && slot.deviceType == identity.deviceType &&
         slot.role == identity.role;
}

}  // namespace

int findSlotByPath(std::span<const hid::DeviceSlot> slots, std::string_view path) {
  if (path.empty()) {
    return -1;
  }
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].devicePath == path) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool passesFirstStage(const hid::DeviceTable& table, std::span<const hid::DeviceSlot> slots,
                      const hid::DeviceInterfaceEntry& record) {
  if (!table.matchesPathIdentifiers(record)) {
    return false;
  }
  for (const hid::DeviceSlot& slot : slots) {
    if (slot.isFree() && samePathIdentifiers(slot, record)) {
      return true;
    }
  }
  return false;
}

int bindSlot(std::span<hid::DeviceSlot> slots, const hid::DeviceInterfaceEntry& identity,
             const std::string& path) {
  // An empty path, or one that is already bound, is refused before any slot changes, so no path
  // ever holds two slots.
  if (path.empty() || findSlotByPath(slots, path) >= 0) {
    return -1;
  }
  for (std::size_t i = 0; i < slots.size(); ++i) {
    hid::DeviceSlot& slot = slots[i];
    // The first matching free slot in list order wins.
    if (slot.isFree() && sameIdentity(slot, identity)) {
      slot.inUse = 1;
      slot.devicePath = path;
      return static_cast<int>(i);
    }
  }
  return -1;
}

void releaseSlot(hid::DeviceSlot& slot) {
  slot.inUse = 0;
  slot.devicePath.clear();
}

MatchResult matchAndBind(const hid::DeviceTable& table, std::span<hid::DeviceSlot> slots,
                         hid::HidDevice& probe, const std::string& path) {
  // Checked first, so a bound interface is not opened again for probing.
  if (const int bound = findSlotByPath(slots, path); bound >= 0) {
    return {MatchOutcome::AlreadyBound, bound};
  }
  hid::DeviceInterfaceEntry record = hid::recordFromPath(path);
  if (!table.matchesPathIdentifiers(record)) {
    return {MatchOutcome::NotSupported, -1};
  }
  if (!passesFirstStage(table, slots, record)) {
    return {MatchOutcome::NoFreeSlot, -1};
  }
  if (!probe.open(path, hid::OpenAccess::Read)) {
    return {MatchOutcome::OpenFailed, -1};
  }
  // The IDs and usage the device reports replace those taken from the path before the second
  // stage.
  record.vendorId = probe.attributes().vendorId;
  record.productId = probe.attributes().productId;
  record.usagePage = probe.caps().usagePage;
  record.usage = probe.caps().usage;
  probe.close();
  if (!table.matchesFullIdentity(record)) {
    return {MatchOutcome::IdentityMismatch, -1};
  }
  // -1 here means that no free slot carries the full identity, even though one matched the path
  // identifiers.
  const int slot = bindSlot(slots, record, path);
  if (slot < 0) {
    return {MatchOutcome::NoFreeSlot, -1};
  }
  return {MatchOutcome::Bound, slot};
}

}  // namespace zr::protocol

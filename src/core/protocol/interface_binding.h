#pragma once
// Binding attached HID interfaces to the run-time slot list: the two-stage match (path
// identifiers first, then, with the interface opened for reading, the reported IDs and the
// collection's usage) and the slot bookkeeping. The device watcher and zrctl share it.
//
// A path is bound to at most one slot: an interface that is already bound is refused, even
// when a second free slot would carry the same identity (possible once an extension file gives
// two products the same IDs).

#include <span>
#include <string>
#include <string_view>

#include "core/hid/device_table.h"
#include "core/hid/hid_device.h"

namespace zr::protocol {

// Index of the slot bound to path, or -1.
int findSlotByPath(std::span<const hid::DeviceSlot> slots, std::string_view path);

// First stage: the table knows the record's four path identifiers and a free slot with the same
// four values exists.
bool passesFirstStage(const hid::DeviceTable& table, std::span<const hid::DeviceSlot> slots,
                      const hid::DeviceInterfaceEntry& record);

// Binds path to the first free slot whose vendor, product, interface, collection, usage page,
// usage, type and role equal identity's. Returns the slot index, or -1 when none is free or the
// path is already bound to a slot (that binding is kept).
int bindSlot(std::span<hid::DeviceSlot> slots, const hid::DeviceInterfaceEntry& identity,
             const std::string& path);

// Frees a slot (inUse 0, empty path).
void releaseSlot(hid::DeviceSlot& slot);

// Outcome of matching one enumerated path.
enum class MatchOutcome {
  Bound,            // slotIndex holds the slot
  AlreadyBound,     // the path is bound already (slotIndex holds that slot)
  NotSupported,     // the first stage failed: not opened
  NoFreeSlot,       // identifiers known, but every such slot is taken
  OpenFailed,       // could not be opened for probing (probe.lastOpenError() says why)
  IdentityMismatch  // opened, but the reported IDs or usage match no row
};
struct MatchResult {
  MatchOutcome outcome = MatchOutcome::NotSupported;
  int slotIndex = -1;
};

// The whole two-stage match for one path: first stage, open the probe for reading, take the
// reported vendor and product ID and the collection's usage page and usage, second stage, bind.
// The probe is closed again in every case.
MatchResult matchAndBind(const hid::DeviceTable& table, std::span<hid::DeviceSlot> slots,
                         hid::HidDevice& probe, const std::string& path);

}  // namespace zr::protocol

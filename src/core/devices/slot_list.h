#pragma once
// Questions the device manager asks about the run-time slot list: which slots name the same
// interface, which slot stands for a product's command interface, and the node and HID
// instance a bound path refers to.

#include <span>
#include <string>
#include <string_view>

#include "core/hid/device_table.h"

namespace zr::devices {

bool isReceiverType(uint16_t type);         // 6, 9
bool isCableCommandType(uint16_t type);     // 1, 2 (the types that switch connections)
bool isKeyboardOrMouseType(uint16_t type);  // 1, 2, 6, 9

// Equal vendor, product, interface, collection, type, role, usage page and usage.
bool sameIdentity(const hid::DeviceSlot& a, const hid::DeviceSlot& b);

// The slot a product's model is bound to, seen from slot index: an auxiliary slot stands for
// the first command slot of the same vendor, product and type; a receiver command slot with a
// partner that names it back stands for that partner (the cable slot). -1 when index is out of
// range.
int representativeSlot(std::span<const hid::DeviceSlot> slots, int index);

// The partner slot of index, or -1 when it has none (or the row is out of range).
int partnerSlot(std::span<const hid::DeviceSlot> slots, int index);

// The slot whose vendor, product and type a model's bound slot must share for an auxiliary
// slot: the slot itself, or for a receiver slot with a partner, the partner row.
const hid::DeviceSlot& auxiliaryReference(std::span<const hid::DeviceSlot> slots, int index);

// A bound path "<node>#<instance>#<ids>" split into node and instance (empty parts when the
// path has no '#').
struct PathParts {
  std::string node;
  std::string instance;
};
PathParts splitDevicePath(std::string_view path);

}  // namespace zr::devices

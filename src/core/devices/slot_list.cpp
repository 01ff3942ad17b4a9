/*
 * Answers questions about the slot list by index into a span of DeviceSlot. representativeSlot
 * builds on partnerSlot: it first maps an auxiliary slot to a command slot, then a receiver slot
 * to a partner that names it back. auxiliaryReference follows the partner without that back-check,
 * and splitDevicePath cuts a path only at its first two '#'.
 */
#include "core/devices/slot_list.h"

namespace zr::devices {

bool isReceiverType(uint16_t type) {
  return type == static_cast<uint16_t>(hid::DeviceType::MouseReceiver) ||
         type == static_cast<uint16_t>(hid::DeviceType::KeyboardReceiver);
}

bool isCableCommandType(uint16_t type) {
  return type == static_cast<uint16_t>(hid::DeviceType::KeyboardCable) ||
         type == static_cast<uint16_t>(hid::DeviceType::MouseCable);
}

bool isKeyboardOrMouseType(uint16_t type) {
  return isCableCommandType(type) || isReceiverType(type);
}

bool sameIdentity(const hid::DeviceSlot& a, const hid::DeviceSlot& b) {
  return a.vendorId == b.vendorId && a.productId == b.productId &&
         a.interfaceNumber == b.interfaceNumber && a.collectionNumber == b.collectionNumber &&
         a.deviceType == b.deviceType && a.role == b.role && a.usagePage == b.usagePage &&
         a.usage == b.usage;
}

int representativeSlot(std::span<const hid::DeviceSlot> slots, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= slots.size()) {
    return -1;
  }
  int current = index;
  // Only the first matching command slot is taken; with none, the auxiliary slot itself stays
  // current and goes on to the receiver check.
  if (slots[static_cast<std::size_t>(current)].role == hid::kRoleAuxiliary) {
    const hid::DeviceSlot& aux = slots[static_cast<std::size_t>(current)];
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (slots[i].role == hid::kRoleCommand && slots[i].vendorId == aux.vendorId &&
          slots[i].productId == aux.productId && slots[i].deviceType == aux.deviceType) {
        current = static_cast<int>(i);
        break;
      }
    }
  }
  const hid::DeviceSlot& slot = slots[static_cast<std::size_t>(current)];
  if (isReceiverType(slot.deviceType)) {
    const int partner = partnerSlot(slots, current);
    // The partner must name this slot back: receiver slot 3 with partner row 5 becomes 5 only when
    // slot 5 has a partner set and its row is 3.
    if (partner >= 0 && partnerSlot(slots, partner) == current) {
      current = partner;
    }
  }
  return current;
}

int partnerSlot(std::span<const hid::DeviceSlot> slots, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= slots.size()) {
    return -1;
  }
  const hid::DeviceSlot& slot = slots[static_cast<std::size_t>(index)];
  // A row at or past the end of the list gives -1, as a missing partner does.
  if (slot.hasPartner == 0 || slot.partnerRow >= slots.size()) {
    return -1;
  }
  return slot.partnerRow;
}

const hid::DeviceSlot& auxiliaryReference(std::span<const hid::DeviceSlot> slots, int index) {
  // index is not range-checked here; the caller must pass a valid one.
  const hid::DeviceSlot& slot = slots[static_cast<std::size_t>(index)];
  if (isReceiverType(slot.deviceType)) {
    const int partner = partnerSlot(slots, index);
    if (partner >= 0) {
      return slots[static_cast<std::size_t>(partner)];
    }
  }
  return slot;
}

PathParts splitDevicePath(std::string_view path) {
  PathParts parts;
  const std::size_t first = path.find('#');
  if (first == std::string_view::npos) {
    parts.node = std::string(path);
    return parts;
  }
  parts.node = std::string(path.substr(0, first));
  const std::size_t second = path.find('#', first + 1);
  // The instance runs to the second '#', or to the end when there is none: "a#b#c" gives node "a"
  // and instance "b", and "a#b" gives instance "b".
  parts.instance = std::string(path.substr(
      first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1));
  return parts;
}

}  // namespace zr::devices

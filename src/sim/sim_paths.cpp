/*
 * Finds the enumerated path of one collection of a simulated device by matching node-path prefixes
 * against a fresh HID enumeration, and picks the command and sync-code collections for each
 * product.
 */
#include "sim/sim_paths.h"

#include "core/hid/device_table.h"
#include "core/hid/hid_device.h"

namespace zr::sim {

std::string collectionPath(SimTransport& transport, SimDevice& device, int interfaceNumber,
                           uint16_t collection) {
  std::string prefix;
  // There is no break, so when two nodes share the interface number the last one wins.
  for (std::size_t i = 0; i < device.nodeCount(); ++i) {
    if (device.node(i).interfaceNumber() == interfaceNumber) {
      prefix = device.node(i).nodePath() + "#";
    }
  }
  if (prefix.empty()) {
    return {};
  }
  hid::HidDevice lister(transport);
  if (!lister.enumerate()) {
    return {};
  }
  while (auto path = lister.nextPath()) {
    // The prefix ends in '#' so that sim:hidraw1 does not also match the paths of sim:hidraw10.
    if (path->rfind(prefix, 0) == 0 &&
        hid::parsePathIdentifiers(*path).collectionNumber == collection) {
      return *path;
    }
  }
  return {};
}

std::string commandPath(SimTransport& transport, SimDevice& device) {
  if (device.product() == SimProduct::Headset) {
    return collectionPath(transport, device, 3, 0);
  }
  return collectionPath(transport, device, 1, 4);
}

std::string auxiliaryPath(SimTransport& transport, SimDevice& device) {
  if (device.product() == SimProduct::Headset) {
    return collectionPath(transport, device, 3, 0);
  }
  return collectionPath(transport, device, 1, 3);
}

}  // namespace zr::sim

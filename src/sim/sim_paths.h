#pragma once
// Device paths of a simulated product's collections, exactly as enumeration through the HID
// layer lists them (so callers open what a device watcher would open).

#include <cstdint>
#include <string>

#include "sim/sim_transport.h"

namespace zr::sim {

// The path of collection `collection` (0: the node has a single collection) of the node with
// `interfaceNumber` of device; empty when the device is detached or has no such collection.
std::string collectionPath(SimTransport& transport, SimDevice& device, int interfaceNumber,
                           uint16_t collection);
// The command collection: interface 1 collection 4, or the headset's single collection.
std::string commandPath(SimTransport& transport, SimDevice& device);
// The consumer-control collection the sync codes arrive on (interface 1 collection 3; the
// headset's single collection).
std::string auxiliaryPath(SimTransport& transport, SimDevice& device);

}  // namespace zr::sim

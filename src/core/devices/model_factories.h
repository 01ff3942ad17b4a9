#pragma once
// The device models of the four product kinds, as factories for a device manager (or for a
// command that drives one model on its own).

#include "core/devices/device_manager.h"

namespace zr::devices {

// The factory of the product model of a kind; empty for a value outside the enumeration.
ModelFactory modelFactoryFor(DeviceKind kind);

// Registers modelFactoryFor(kind) for each of the four kinds.
void registerBuiltInModels(DeviceManager& manager);

}  // namespace zr::devices

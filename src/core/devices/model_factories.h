#pragma once
// The device models a program registers with its device manager, one per product kind
// ("keyboard", "mouse", "MousePad", "HD"). A kind whose product model is not part of the
// build is served by the base model, which keeps presence, the auxiliary listeners, sync codes
// and link states working (its device operations do nothing).

#include <string_view>

#include "core/devices/device_manager.h"

namespace zr::devices {

// The factory for a kind name (the base model for any kind without a product model).
ModelFactory modelFactoryFor(std::string_view kindName);

// Registers modelFactoryFor(kind) for each of the four kinds.
void registerBuiltInModels(DeviceManager& manager);

}  // namespace zr::devices

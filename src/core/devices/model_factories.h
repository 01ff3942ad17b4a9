#pragma once
// The device models of the four product kinds, as factories for a device manager (or for a
// command that drives one model on its own): "keyboard", "mouse", "MousePad" and "HD".

#include <string_view>

#include "core/devices/device_manager.h"

namespace zr::devices {

// The factory of the product model for a kind name; empty for a name that is no kind.
ModelFactory modelFactoryFor(std::string_view kindName);

// Registers modelFactoryFor(kind) for each of the four kinds.
void registerBuiltInModels(DeviceManager& manager);

}  // namespace zr::devices

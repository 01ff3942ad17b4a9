#pragma once
// Registers the factories of the mouse, mouse pad and headset models ("mouse", "MousePad",
// "HD") with a device manager.

namespace zr::devices {

class DeviceManager;

void registerPeripheralModels(DeviceManager& manager);

}  // namespace zr::devices

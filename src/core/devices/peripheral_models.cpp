/*
 * Binds each peripheral kind to its model's create function in the device manager, so the manager
 * builds a CTarvixMouseDevice, CTarvixMousePadDevice or CTarvixRI6533Device for that kind.
 */
#include "core/devices/peripheral_models.h"

#include "core/devices/device_manager.h"
#include "core/devices/headset_device.h"
#include "core/devices/mouse_device.h"
#include "core/devices/mousepad_device.h"

namespace zr::devices {

void registerPeripheralModels(DeviceManager& manager) {
  manager.registerModelFactory(DeviceKind::Mouse, &CTarvixMouseDevice::create);
  manager.registerModelFactory(DeviceKind::MousePad, &CTarvixMousePadDevice::create);
  manager.registerModelFactory(DeviceKind::Headset, &CTarvixRI6533Device::create);
}

}  // namespace zr::devices

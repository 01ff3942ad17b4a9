/*
 * Maps each device kind to the factory that builds its model over a HID transport and an optional
 * clock, and registers those factories with a device manager.
 */
#include "core/devices/model_factories.h"

#include <memory>

#include "core/devices/headset_device.h"
#include "core/devices/keyboard_device.h"
#include "core/devices/mouse_device.h"
#include "core/devices/mousepad_device.h"

namespace zr::devices {

ModelFactory modelFactoryFor(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Keyboard:
      // The keyboard is built by a lambda that upcasts to the CTarvixUSBDevice pointer that the
      // other kinds' create functions return.
      return [](hid::HidTransport& transport, lighting::Clock* clock) {
        return std::unique_ptr<CTarvixUSBDevice>(
            std::make_unique<CTarvixKeyboardDevice>(transport, clock));
      };
    case DeviceKind::Mouse:
      return &CTarvixMouseDevice::create;
    case DeviceKind::MousePad:
      return &CTarvixMousePadDevice::create;
    case DeviceKind::Headset:
      return &CTarvixRI6533Device::create;
  }
  return {};
}

void registerBuiltInModels(DeviceManager& manager) {
  for (DeviceKind kind : kAllDeviceKinds) {
    manager.registerModelFactory(kind, modelFactoryFor(kind));
  }
}

}  // namespace zr::devices

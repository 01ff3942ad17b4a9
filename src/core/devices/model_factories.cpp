#include "core/devices/model_factories.h"

#include <memory>
#include <string>

#include "core/devices/headset_device.h"
#include "core/devices/keyboard_device.h"
#include "core/devices/mouse_device.h"
#include "core/devices/mousepad_device.h"
#include "core/profiles/data_folders.h"

namespace zr::devices {

ModelFactory modelFactoryFor(std::string_view kindName) {
  const std::optional<profiles::DeviceKind> kind = profiles::kindFromName(kindName);
  if (!kind) {
    return {};
  }
  switch (*kind) {
    case profiles::DeviceKind::Keyboard:
      return [](hid::HidTransport& transport, lighting::Clock* clock) {
        return std::unique_ptr<CTarvixUSBDevice>(
            std::make_unique<CTarvixKeyboardDevice>(transport, clock));
      };
    case profiles::DeviceKind::Mouse:
      return &CTarvixMouseDevice::create;
    case profiles::DeviceKind::MousePad:
      return &CTarvixMousePadDevice::create;
    case profiles::DeviceKind::Headset:
      return &CTarvixRI6533Device::create;
  }
  return {};
}

void registerBuiltInModels(DeviceManager& manager) {
  for (profiles::DeviceKind kind :
       {profiles::DeviceKind::Keyboard, profiles::DeviceKind::Mouse, profiles::DeviceKind::MousePad,
        profiles::DeviceKind::Headset}) {
    const std::string name(profiles::kindName(kind));
    manager.registerModelFactory(name, modelFactoryFor(name));
  }
}

}  // namespace zr::devices

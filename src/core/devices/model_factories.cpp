#include "core/devices/model_factories.h"

#include <memory>

#include "core/devices/headset_device.h"
#include "core/devices/keyboard_device.h"
#include "core/devices/mouse_device.h"
#include "core/devices/mousepad_device.h"

namespace zr::devices {
namespace {

// The base model as a concrete class: stops its threads before it goes.
class BaseModel final : public CTarvixUSBDevice {
 public:
  using CTarvixUSBDevice::CTarvixUSBDevice;
  ~BaseModel() override { shutdown(); }
};

}  // namespace

ModelFactory modelFactoryFor(std::string_view kindName) {
  if (kindName == "keyboard") {
    return [](hid::HidTransport& transport, lighting::Clock* clock) {
      return std::make_unique<CTarvixKeyboardDevice>(transport, clock);
    };
  }
  if (kindName == "mouse") {
    return &CTarvixMouseDevice::create;
  }
  if (kindName == "MousePad") {
    return &CTarvixMousePadDevice::create;
  }
  if (kindName == "HD") {
    return &CTarvixRI6533Device::create;
  }
  // Product models join here as they are added to the build.
  return [](hid::HidTransport& transport, lighting::Clock* clock) {
    return std::make_unique<BaseModel>(transport, clock);
  };
}

void registerBuiltInModels(DeviceManager& manager) {
  for (std::string_view kind : {"keyboard", "mouse", "MousePad", "HD"}) {
    manager.registerModelFactory(std::string(kind), modelFactoryFor(kind));
  }
}

}  // namespace zr::devices

#include "core/devices/peripheral_models.h"

#include "core/devices/device_manager.h"
#include "core/devices/headset_device.h"
#include "core/devices/mouse_device.h"
#include "core/devices/mousepad_device.h"
#include "core/profiles/data_folders.h"

namespace zr::devices {

void registerPeripheralModels(DeviceManager& manager) {
  manager.registerModelFactory(std::string(profiles::kindName(profiles::DeviceKind::Mouse)),
                               &CTarvixMouseDevice::create);
  manager.registerModelFactory(std::string(profiles::kindName(profiles::DeviceKind::MousePad)),
                               &CTarvixMousePadDevice::create);
  manager.registerModelFactory(std::string(profiles::kindName(profiles::DeviceKind::Headset)),
                               &CTarvixRI6533Device::create);
}

}  // namespace zr::devices

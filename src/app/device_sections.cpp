#include "app/device_sections.h"

#include "pages/lighting_section.h"

namespace zr::app {

// Tab order on the page is the order of the calls; the device information comes last by
// itself. Keyboard: lighting, keys. Mouse: lighting, buttons, performance, fire keys. Mouse
// pad: lighting. Headset: lighting, equaliser, microphone.
void addDeviceSections(DevicePage& page, const pages::PageContext& context) {
  // Every kind's first tab: lighting.
  page.addSection(new pages::LightingSection(context));
  switch (context.kind) {
    case DeviceKind::Keyboard:
      break;
    case DeviceKind::Mouse:
      break;
    case DeviceKind::MousePad:
      break;
    case DeviceKind::Headset:
      break;
  }
}

}  // namespace zr::app

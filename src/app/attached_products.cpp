#include "app/attached_products.h"

#include "app/device_page.h"
#include "app/main_window.h"

namespace zr::app {

std::vector<update::AttachedProduct> attachedProductsOf(const MainWindow& window) {
  std::vector<hid::DeviceSlot> bound;
  std::vector<hid::HidNodeInfo> nodes;
  for (devices::CTarvixUSBDevice* model : window.models()) {
    const DevicePage* page = window.pageFor(model);
    if (page == nullptr || !page->summary().opened) {
      continue;
    }
    hid::DeviceSlot slot = model->boundSlot();
    if (slot.inUse == 0) {
      continue;
    }
    // The node the command interface is on, with the release its page read from it.
    hid::HidNodeInfo node;
    node.nodePath = slot.devicePath.substr(0, slot.devicePath.find('#'));
    node.version = page->summary().firmware;
    nodes.push_back(std::move(node));
    bound.push_back(std::move(slot));
  }
  return update::attachedProducts(bound, nodes);
}

}  // namespace zr::app

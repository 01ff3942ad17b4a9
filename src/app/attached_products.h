#pragma once
// The products the settings window's update list shows, answered from what the window already
// knows: each model's bound slot (kept by the model) and the firmware release its page read on
// the model's worker. Nothing here touches a device, so the settings window may ask on the GUI
// thread whenever a check starts.

#include <vector>

#include "core/update/update_rows.h"

namespace zr::app {

class MainWindow;

// The attached products of the window's models whose page has read its device.
std::vector<update::AttachedProduct> attachedProductsOf(const MainWindow& window);

}  // namespace zr::app

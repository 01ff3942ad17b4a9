#pragma once
// The sections each kind of device page shows, built once per product.

#include "app/device_page.h"
#include "pages/page_context.h"

namespace zr::app {

void addDeviceSections(DevicePage& page, const pages::PageContext& context);

}  // namespace zr::app

#pragma once
// The sections each kind of device page shows, built once per product, and the windows the
// sections open.

#include "app/child_windows.h"
#include "app/device_page.h"
#include "pages/music_window.h"
#include "pages/page_context.h"

namespace zr::app {

void addDeviceSections(DevicePage& page, const pages::PageContext& context);

// Opens the music window (once at a time: a second request raises the open one); its spectrum
// view shows what source gives. Returns the window.
pages::MusicWindow* openMusicWindow(ChildWindows& windows, pages::MusicWindow::BandsSource source);

}  // namespace zr::app

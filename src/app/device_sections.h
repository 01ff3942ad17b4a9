#pragma once
// The sections each kind of device page shows (each made on its first showing, see DevicePage),
// and the windows the sections open.

#include "app/child_windows.h"
#include "app/device_page.h"
#include "pages/music_window.h"
#include "pages/page_context.h"

namespace zr::app {

// Gives the page its header control and sections; context is what they are made with (the
// page adds its drawing).
void addDeviceSections(DevicePage& page, const pages::PageContext& context);

// What the lighting section's "apply to all" and music buttons do on a page of the window
// (connect its applyToAllRequested() and musicWindowRequested() to these). applyToAllFrom gives
// every attached device the page's device's effect; false when the page is not in the window
// or nothing could be started.
bool applyToAllFrom(DevicePage& page);
pages::MusicWindow* openMusicWindowFrom(DevicePage& page, pages::MusicWindow::BandsSource source);

// Opens the music window (once at a time: a second request raises the open one); its spectrum
// view shows what source gives; devicePage, when given, is the page of the keyboard it belongs
// to (it closes when that keyboard goes). Returns the window.
pages::MusicWindow* openMusicWindow(ChildWindows& windows, pages::MusicWindow::BandsSource source,
                                    QWidget* devicePage = nullptr);

}  // namespace zr::app

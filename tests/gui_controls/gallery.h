#pragma once
// Offscreen renders of the controls and pictures, at 1x and 2x, for people to look at.

#include <QString>

class QWidget;

namespace zr::controls::test {

// The folder the gallery writes to: $ZR_SCREENSHOT_DIR, else build/screenshots/controls in the
// source tree.
QString galleryFolder();

// Renders the widget (shown offscreen at its current size) to <folder>/<name>@1x.png and
// <name>@2x.png; returns false when either file cannot be written.
bool saveRenders(QWidget& widget, const QString& name);

}  // namespace zr::controls::test

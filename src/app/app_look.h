#pragma once
// The window's colours and icons. Icons are SVG drawings recoloured when drawn, at the size
// and pixel ratio they are shown at (TintedIconEngine), so they stay crisp at any scale factor.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include "controls/palette.h"
#include "core/util/device_kind.h"

namespace zr::app::look {

// The theme's colours (controls/palette.h) as QColor.
inline const QColor kWindow = controls::palette::color(controls::palette::kWindow);
inline const QColor kPanel = controls::palette::color(controls::palette::kPanel);
inline const QColor kRaised = controls::palette::color(controls::palette::kRaised);
inline const QColor kBorder = controls::palette::color(controls::palette::kBorder);
inline const QColor kText = controls::palette::color(controls::palette::kText);
inline const QColor kDimText = controls::palette::color(controls::palette::kDimText);
inline const QColor kDisabled = controls::palette::color(controls::palette::kDisabled);
inline const QColor kAccent = controls::palette::color(controls::palette::kAccent);
inline const QColor kAccentHover = controls::palette::color(controls::palette::kAccentHover);
inline const QColor kFocus = controls::palette::color(controls::palette::kFocus);
inline const QColor kSuccess = controls::palette::color(controls::palette::kSuccess);
inline const QColor kWarning = controls::palette::color(controls::palette::kWarning);
inline const QColor kError = controls::palette::color(controls::palette::kError);

// One icon of the window's set (":/zr-app/icons/<name>.svg") in one colour, logical size
// `size` pixels, drawn for pixel ratio `ratio`; icon() and toggleIcon() draw it when shown.
QPixmap iconPixmap(const QString& name, const QColor& colour, int size, qreal ratio);
QIcon icon(const QString& name, const QColor& colour, int size);
// normal: off state, on: checked state.
QIcon toggleIcon(const QString& name, const QColor& normal, const QColor& on, int size);
// The icon name of a device kind ("keyboard", "mouse", "pad", "headset").
QString kindIconName(DeviceKind kind);
// The program's own icon (window, tray).
QIcon programIcon();

// The style sheet of the window's own widgets (selector, power panel, pages' frames).
QString windowStyleSheet();

}  // namespace zr::app::look

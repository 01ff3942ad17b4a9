#pragma once
// The window's colours and icons. Icons are SVG drawings recoloured at load time, rendered for
// 1x and 2x so they stay crisp at any scale factor.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include "core/util/device_kind.h"

namespace zr::app::look {

inline const QColor kWindow{0x14, 0x16, 0x1b};
inline const QColor kPanel{0x1b, 0x1e, 0x25};
inline const QColor kRaised{0x23, 0x27, 0x31};
inline const QColor kBorder{0x2e, 0x33, 0x40};
inline const QColor kText{0xe7, 0xe9, 0xee};
inline const QColor kDimText{0x98, 0xa0, 0xae};
inline const QColor kDisabled{0x5b, 0x62, 0x70};
inline const QColor kAccent{0xe8, 0x42, 0x4f};
inline const QColor kAccentHover{0xff, 0x5a, 0x66};
inline const QColor kFocus{0x2f, 0xb3, 0xc4};
inline const QColor kSuccess{0x3c, 0xc4, 0x7c};
inline const QColor kWarning{0xf0, 0xb4, 0x29};
inline const QColor kError{0xf0, 0x52, 0x5d};

// One icon of the window's set (":/zr-app/icons/<name>.svg") in one colour, logical size
// `size` pixels, rendered for 1x and 2x.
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

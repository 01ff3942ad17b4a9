#pragma once
// The colours of the one dark theme. Every control, picture and style sheet takes its colours
// from here (the style sheet repeats them as literals; theme_test checks that they agree).

#include <QColor>

namespace zr::controls::palette {

inline constexpr QRgb kWindow = 0xff14161b;
inline constexpr QRgb kPanel = 0xff1b1e25;
inline constexpr QRgb kRaised = 0xff232731;
inline constexpr QRgb kBorder = 0xff2e3340;
inline constexpr QRgb kText = 0xffe7e9ee;
inline constexpr QRgb kDimText = 0xff98a0ae;
inline constexpr QRgb kDisabled = 0xff5b6270;
inline constexpr QRgb kAccent = 0xffe8424f;
inline constexpr QRgb kAccentHover = 0xffff5a66;
inline constexpr QRgb kFocus = 0xff2fb3c4;  // also the selection colour
inline constexpr QRgb kSuccess = 0xff3cc47c;
inline constexpr QRgb kWarning = 0xfff0b429;
inline constexpr QRgb kError = 0xfff0525d;

inline QColor color(QRgb rgb) {
  return QColor::fromRgba(rgb);
}

// Geometry of the theme, in logical pixels.
inline constexpr int kPanelRadius = 6;
inline constexpr int kButtonRadius = 4;
inline constexpr int kGrid = 8;

}  // namespace zr::controls::palette

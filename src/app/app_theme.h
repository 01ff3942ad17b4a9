#pragma once
// The look of the whole application, set once at start-up before any window exists: the dark
// palette, the fonts (Latin and CJK) and the style of menus and tool tips.

#include <QApplication>

namespace zr::app {

void applyLook(QApplication& app);

}  // namespace zr::app

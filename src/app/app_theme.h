#pragma once
// The look of the whole application, set once at start-up before any window exists: the one
// dark theme of the controls library (palette, fonts of both languages, style sheet).

#include <QApplication>

namespace zr::app {

void applyLook(QApplication& app);

}  // namespace zr::app

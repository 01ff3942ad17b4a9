#pragma once
// The look the shell's small windows share: a raised dark panel with a 6 px radius, a title
// row, primary (accent) and secondary buttons with a 4 px radius and a visible focus ring.
// Scoped to the window's own object name so it holds with or without the application's theme.

#include <QString>

namespace zr::shell {

QString dialogStyleSheet(const QString& windowObjectName);

}  // namespace zr::shell

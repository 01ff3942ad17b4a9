#pragma once
// The one dark theme: a palette for the widgets that read it, a style sheet for the rest, and
// the fonts of both languages. Skins (the skin window) lay their own sheet over it.

#include <QString>

class QApplication;

namespace zr::controls {

// Fusion style, the dark palette, the theme fonts and the theme style sheet.
void applyDarkTheme(QApplication& app);

// The theme style sheet followed by a skin's own rules (empty extra restores the plain theme).
void applySkinStyleSheet(QApplication& app, const QString& extra);

// The theme style sheet as compiled in.
QString themeStyleSheet();

}  // namespace zr::controls

/*
 * Builds one style sheet in which every selector is prefixed with "#" and the window's object
 * name, so the rules reach only widgets inside that window. Colours come from the shell palette,
 * written as "#rrggbb" names.
 */
#include "shell/dialog_style.h"

#include "shell/shell_palette.h"

namespace zr::shell {

// QString::arg with several arguments fills the lowest placeholders first: the nine arguments of
// the first call fill %1–%9, and the second call fills %10 (accent) and %11 (accent hover).
QString dialogStyleSheet(const QString& w) {
  using namespace colours;
  // QColor::name() gives "#rrggbb", a form the style sheet accepts.
  const auto c = [](const QColor& colour) { return colour.name(); };
  return QStringLiteral(
             "#%1 { background: %2; }"
             "#%1 QFrame#dialog_panel { background: %3; border: 1px solid %4; }"
             "#%1 QLabel { color: %5; background: transparent; font-size: 10pt; }"
             "#%1 QLabel[role=\"title\"] { font-size: 11pt; font-weight: 600; }"
             "#%1 QLabel[role=\"dim\"] { color: %6; }"
             "#%1 QPushButton { background: %7; color: %5; border: 1px solid %4;"
             "  border-radius: 4px; padding: 6px 16px; min-width: 64px; font-size: 10pt; }"
             "#%1 QPushButton:hover { border-color: %6; }"
             "#%1 QPushButton:focus { border: 1px solid %8; }"
             "#%1 QPushButton:disabled { color: %9; }"
             "#%1 QPushButton[role=\"primary\"] { background: %10; border-color: %10;"
             "  color: %5; }"
             "#%1 QPushButton[role=\"primary\"]:hover { background: %11; border-color: %11; }"
             "#%1 QPushButton[role=\"primary\"]:focus { border: 1px solid %8; }"
             // A primary button that cannot act looks like any other disabled button.
             "#%1 QPushButton[role=\"primary\"]:disabled { background: %7; border-color: %4;"
             "  color: %9; }"
             "#%1 QToolButton#closebtn { background: transparent; color: %6; border: none;"
             "  border-radius: 4px; font-size: 12pt; padding: 0px; }"
             "#%1 QToolButton#closebtn:hover { background: %10; color: %5; }"
             "#%1 QToolButton#closebtn:focus { border: 1px solid %8; }")
      .arg(w, c(window), c(panel), c(border), c(text), c(dimText), c(raised), c(focus), c(disabled))
      .arg(c(accent), c(accentHover));
}

}  // namespace zr::shell

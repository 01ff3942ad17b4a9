#pragma once
// Choosing a DPI stage's colour through the colour window (one open at a time; a second click
// raises it). Tests replace the window through the seam.

#include <QColor>
#include <functional>
#include <optional>

class QWidget;

namespace zr::pages {

// Opens the colour window on current; done runs with the colour when the user confirms.
void chooseStageColour(QWidget* parent, const QColor& current, std::function<void(QColor)> done);

// Test seam: answers in place of the window (nullopt: cancelled); an empty function restores it.
void setStageColourChooser(std::function<std::optional<QColor>(QWidget*, const QColor&)> chooser);

}  // namespace zr::pages

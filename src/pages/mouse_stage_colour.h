#pragma once
// Choosing a DPI stage's colour. One small function, so the colour window the lighting page
// builds can take the place of the plain dialog in one spot; tests replace it through the seam.

#include <QColor>
#include <functional>
#include <optional>

class QWidget;

namespace zr::pages {

// Asks the user for a colour starting from current; nullopt when cancelled. Modal.
std::optional<QColor> chooseStageColour(QWidget* parent, const QColor& current);

// Test seam: replaces the dialog (an empty function restores it).
void setStageColourChooser(std::function<std::optional<QColor>(QWidget*, const QColor&)> chooser);

}  // namespace zr::pages

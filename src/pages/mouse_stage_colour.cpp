#include "pages/mouse_stage_colour.h"

#include <QColorDialog>

namespace zr::pages {
namespace {

std::function<std::optional<QColor>(QWidget*, const QColor&)>& chooserOverride() {
  static std::function<std::optional<QColor>(QWidget*, const QColor&)> chooser;
  return chooser;
}

}  // namespace

std::optional<QColor> chooseStageColour(QWidget* parent, const QColor& current) {
  if (chooserOverride()) {
    return chooserOverride()(parent, current);
  }
  //% "Stage colour"
  const QColor chosen = QColorDialog::getColor(current, parent, qtTrId("mouse_stage_colour_title"));
  if (!chosen.isValid()) {
    return std::nullopt;
  }
  return chosen;
}

void setStageColourChooser(std::function<std::optional<QColor>(QWidget*, const QColor&)> chooser) {
  chooserOverride() = std::move(chooser);
}

}  // namespace zr::pages

/*
 * Sends a DPI stage colour choice to the chooser held in a function-local static when one is set,
 * which answers at once; done runs only for a returned colour. Otherwise ColourWindow::open gets
 * current and done.
 */
#include "pages/mouse_stage_colour.h"

#include "pages/colour_window.h"

namespace zr::pages {
namespace {

std::function<std::optional<QColor>(QWidget*, const QColor&)>& chooserOverride() {
  static std::function<std::optional<QColor>(QWidget*, const QColor&)> chooser;
  return chooser;
}

}  // namespace

void chooseStageColour(QWidget* parent, const QColor& current, std::function<void(QColor)> done) {
  if (chooserOverride()) {
    if (const std::optional<QColor> chosen = chooserOverride()(parent, current)) {
      done(*chosen);
    }
    return;
  }
  ColourWindow::open(parent, current, std::move(done));
}

void setStageColourChooser(std::function<std::optional<QColor>(QWidget*, const QColor&)> chooser) {
  chooserOverride() = std::move(chooser);
}

}  // namespace zr::pages

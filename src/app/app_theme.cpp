/*
 * Forwards the application's look to the controls library's dark theme.
 */
#include "app/app_theme.h"

#include "controls/theme.h"

namespace zr::app {

void applyLook(QApplication& app) {
  controls::applyDarkTheme(app);
}

}  // namespace zr::app

// The window's layout tests run offscreen with one QApplication dressed in the program's own
// look (fonts, style sheet), as the user sees it; QT_SCALE_FACTOR, when set, runs them at that
// scale.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "app/app_theme.h"

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  zr::app::applyLook(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// Qt widget tests run offscreen unless a platform is chosen, with the application's theme.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "controls/theme.h"

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication app(argc, argv);
  zr::controls::applyDarkTheme(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

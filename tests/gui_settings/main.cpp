// Qt tests of the settings window: offscreen unless a platform is chosen. Started with
// ZR_SETTINGS_TEST_ROLE=screenshots:<folder>, it renders the window to PNG files instead.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "gui_settings/screenshots.h"

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication app(argc, argv);
  if (auto code = zr::testing::runSettingsScreenshots()) {
    return *code;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

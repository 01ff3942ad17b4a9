// Qt tests of the shell windows and services: offscreen unless a platform is chosen.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "gui_shell/child_process.h"
#include "gui_shell/screenshots.h"

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication app(argc, argv);
  // Some tests start this program again as a second process with a role of its own.
  if (auto code = zr::testing::runChildRole()) {
    return *code;
  }
  if (auto code = zr::testing::runScreenshotRole()) {
    return *code;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

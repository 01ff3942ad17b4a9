// The window's tests run offscreen with one QApplication for the whole executable.

#include "gui_support/qt_test_main.h"

int main(int argc, char** argv) {
  return zr::testing::runWindowTests(argc, argv);
}

// The mouse page's tests run offscreen with one QApplication for the whole executable, with
// the English texts loaded so the page's words can be checked.

#include "gui_support/qt_test_main.h"

int main(int argc, char** argv) {
  return zr::testing::runWindowTests(argc, argv, zr::testing::Texts::English);
}

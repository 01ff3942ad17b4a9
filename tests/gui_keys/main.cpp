// The key page tests run offscreen with one QApplication for the whole executable, with
// the English texts loaded so the labels can be checked.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTranslator>
#include <cstdlib>

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QTranslator english;
  if (english.load(QStringLiteral(ZR_BUILD_DATA_DIR "/translations/zr_en.qm"))) {
    QApplication::installTranslator(&english);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

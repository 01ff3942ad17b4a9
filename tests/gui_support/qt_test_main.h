#pragma once
// The main of a window test executable: one QApplication for all its tests, offscreen unless
// the caller chose a platform, and optionally the English texts loaded so labels can be checked
// against them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTranslator>
#include <cstdlib>

namespace zr::testing {

enum class Texts { Ids, English };

inline int runWindowTests(int argc, char** argv, Texts texts = Texts::Ids) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QTranslator english;
  if (texts == Texts::English &&
      english.load(QStringLiteral(ZR_BUILD_DATA_DIR "/translations/zr_en.qm"))) {
    QApplication::installTranslator(&english);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace zr::testing

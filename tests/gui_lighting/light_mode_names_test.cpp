// The lighting modes' names: zrctl prints the names the window shows in English, never the
// text ids.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTranslator>

#include "core/lighting/light_mode_names.h"
#include "core/profiles/lighting_files.h"
#include "core/util/device_kind.h"
#include "pages/lighting_mode_names.h"

namespace zr::testing {
namespace {

// Loads the English translation from the build data directory so pages::lightModeName gives
// translated text. For each kind's built-in modes, the command-line name must differ from the raw
// text id and equal the window's name.
TEST(LightModeNames, ZrctlsEnglishNamesAreTheWindowsEnglishNames) {
  QTranslator english;
  ASSERT_TRUE(english.load(QStringLiteral(ZR_BUILD_DATA_DIR "/translations/zr_en.qm")));
  QApplication::installTranslator(&english);
  for (DeviceKind kind : kAllDeviceKinds) {
    const auto file = profiles::defaultLightFilePath();
    ASSERT_TRUE(file.has_value());
    for (const auto& mode : profiles::loadDefaultLight(*file, lightingRow(kind)).modes) {
      const std::string name = lighting::lightModeEnglishName(mode.nameId);
      EXPECT_NE(name, mode.nameId) << folderName(kind);
      EXPECT_EQ(name, pages::lightModeName(mode.nameId).toStdString());
    }
  }
  // The translator is removed before the final check, so an id with no known name comes back
  // unchanged without any translation installed.
  QApplication::removeTranslator(&english);
  EXPECT_EQ(lighting::lightModeEnglishName("light_mode_made_up"), "light_mode_made_up");
}

}  // namespace
}  // namespace zr::testing

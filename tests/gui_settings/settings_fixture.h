#pragma once
// A settings window in a world of its own: user config and data folders in a temporary
// folder, the program's languages and translations from the build tree, the local HTTPS test
// server named as the update server in the user's update.json, and products handed in by a
// provider as the device layer would.

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/scoped_env.h"
#include "shell/language.h"
#include "shell/settings_window.h"
#include "shell/update_list_row.h"
#include "update/update_test_support.h"

// Readable QStrings in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace zr::testing {

inline constexpr const char* kMouseKey = "BRIMO_1_MX7001_MS_1";
inline constexpr const char* kKeyboardKey = "BRIMO_1_MX7002_ZR Keyboard_1";
inline constexpr const char* kApplicationKey = "BRIMO_0_ALL_ZR Keyboard_1";

inline std::string replyWith(const std::string& version, const std::string& path = "",
                             const std::string& versionName = "1.0.0.3") {
  return R"({"path":")" + path + R"(","name":"ZR","version_name":")" + versionName +
         R"(","version":")" + version + R"(","device_id":2})";
}

inline shell::Language::Paths languagePaths(const std::filesystem::path& settingsFolder) {
  shell::Language::Paths paths;
  paths.languageList = QStringLiteral(ZR_BUILD_DATA_DIR "/DefaultData/Language.config");
  paths.translationsDir = QStringLiteral(ZR_BUILD_DATA_DIR "/translations");
  paths.settingsFile = QString::fromStdString((settingsFolder / "settings.ini").string());
  return paths;
}

class SettingsWindowTest : public UpdateServerTest {
 protected:
  void SetUp() override {
    UpdateServerTest::SetUp();
    language_ = std::make_unique<shell::Language>(languagePaths(temp_.path()));
    ASSERT_TRUE(language_->apply(0));
  }

  // Names the test server (replies prepared under `mode`) in the user's update.json.
  void useServer(const std::string& mode) {
    std::filesystem::create_directories(configHome() / "ZR Keyboard");
    std::ofstream(configHome() / "ZR Keyboard" / "update.json")
        << R"({"server": ")" << server().baseUrl(mode) << R"(", "caFile": ")" << authority()
        << R"("})";
  }

  std::unique_ptr<shell::SettingsWindow> makeWindow() {
    return std::make_unique<shell::SettingsWindow>(*language_, [this] { return products_; });
  }

  // Shows the window (which starts its check) and waits for the check to end.
  static bool showAndWait(shell::SettingsWindow& window) {
    QSignalSpy finished(&window, &shell::SettingsWindow::checkFinished);
    window.show();
    return finished.wait(20000);
  }

  static QString text(const QWidget& parent, const char* name) {
    const auto* label = parent.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
  }

  std::filesystem::path configHome() const { return temp_.path() / "config"; }

  ScopedEnv configEnv_{"XDG_CONFIG_HOME", (temp_.path() / "config").string()};
  ScopedEnv dataEnv_{"XDG_DATA_HOME", (temp_.path() / "data").string()};
  std::vector<update::AttachedProduct> products_;
  std::unique_ptr<shell::Language> language_;
};

}  // namespace zr::testing

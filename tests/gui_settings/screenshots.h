/*
 * Returns at once unless ZR_SETTINGS_TEST_ROLE starts with "screenshots:"; otherwise it builds the
 * same isolated world the settings tests use (temporary config and data folders, a local HTTPS
 * server with test certificates) and photographs real windows. For each of the two languages it
 * builds four windows in turn: one whose check finishes against mixed replies (grabbed, then
 * grabbed again after the update button is clicked), one caught while its check is still under
 * way, and one with no update.json and no products. Failures are counted rather than stopping the
 * run.
 */
#pragma once
// Renders the settings window in English and Chinese to PNG files at the scale the process
// runs with (QT_SCALE_FACTOR), in the program's theme: after a check with mixed results,
// while a check runs, and on the confirmation page. Files:
// <folder>/settings_<view>_<language>_<scale>x.png.

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <cstdio>
#include <optional>

#include "common/eventually.h"
#include "controls/theme.h"
#include "gui_settings/settings_fixture.h"

namespace zr::testing {

// Five rounds of event processing let queued layout and repaint work reach the widget before it is
// grabbed; returns false only when the PNG cannot be saved.
inline bool saveSettingsGrab(QWidget& widget, const QString& path) {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
  }
  return widget.grab().save(path);
}

// nullopt lets main go on to the tests; otherwise the exit code is 2 when setup or a language
// fails, 1 after any timed-out wait or failed save, and 0 when all succeed.
inline std::optional<int> runSettingsScreenshots() {
  const QString role = qEnvironmentVariable("ZR_SETTINGS_TEST_ROLE");
  if (!role.startsWith(QStringLiteral("screenshots:"))) {
    return std::nullopt;
  }
  // 12 is the length of "screenshots:", so "screenshots:/tmp/shots" gives the folder "/tmp/shots".
  const QDir out(role.mid(12));
  QDir().mkpath(out.path());
  // The ratio is rounded, so a QT_SCALE_FACTOR of 1.5 gives the suffix "2x".
  const QString scale = QString::number(qRound(qApp->devicePixelRatio())) + QStringLiteral("x");
  controls::applyDarkTheme(*qApp);

  TempFolder temp;
  TestCertificates certificates(temp.path() / "certificates");
  HttpsTestServer server(temp.path() / "server", certificates.serverCert(),
                         certificates.serverKey());
  if (!certificates.ok() || !server.running()) {
    return 2;
  }
  ScopedEnv configEnv("XDG_CONFIG_HOME", (temp.path() / "config").string());
  ScopedEnv dataEnv("XDG_DATA_HOME", (temp.path() / "data").string());
  ScopedEnv noProxy("no_proxy", "127.0.0.1,localhost");
  // update.json is read when a window is built, so this call must come before each window that
  // should use `mode`.
  const auto useServer = [&](const std::string& mode) {
    std::filesystem::create_directories(temp.path() / "config" / "ZR Keyboard");
    std::ofstream(temp.path() / "config" / "ZR Keyboard" / "update.json")
        << R"({"server": ")" << server.baseUrl(mode) << R"(", "caFile": ")"
        << certificates.authority().string() << R"("})";
  };
  // Keyboard and application replies succeed while the mouse gets a 500, so the list shows mixed
  // results.
  server.reply("mixed", kKeyboardKey, 200, replyWith("0106"));
  server.reply("mixed", kMouseKey, 500, "oops");
  server.reply("mixed", "BRIMO_2_MX7003_1_MX7004_1", 200, replyWith("0011"));
  server.reply("mixed", kApplicationKey, 200, replyWith("1003", "https://example.net/zr"));

  const std::vector<update::AttachedProduct> products{{DeviceKind::Mouse, 0x0200, false},
                                                      {DeviceKind::Keyboard, 0x0105, false},
                                                      {DeviceKind::Headset, 0x0011, false}};
  shell::Language language(languagePaths(temp.path()));
  const char* names[] = {"en", "zh_CN"};
  int failures = 0;
  for (int index : {0, 1}) {
    if (!language.apply(index)) {
      return 2;
    }
    const auto file = [&](const char* view) {
      return out.filePath(QStringLiteral("settings_%1_%2_%3.png").arg(view, names[index], scale));
    };
    {
      useServer("mixed");
      shell::SettingsWindow window(language, [&] { return products; });
      QSignalSpy finished(&window, &shell::SettingsWindow::checkFinished);
      window.show();
      // Each false converts to 1, so every timed-out wait or failed save adds one failure.
      failures += !finished.wait(20000);
      failures += !saveSettingsGrab(window, file("list"));
      window.findChild<QPushButton*>(QStringLiteral("update_fw_and_ap"))->click();
      failures += !saveSettingsGrab(window, file("confirm"));
    }
    {
      useServer("hang");
      const std::size_t before = server.requests().size();
      shell::SettingsWindow window(language, [&] { return products; });
      window.show();
      // The grab waits until the server has received a new request, so the check has already
      // reached the server.
      eventually([&] { return server.requests().size() > before; });
      failures += !saveSettingsGrab(window, file("checking"));
    }
    {
      // With no update.json and no products, this window checks without a configured server.
      std::filesystem::remove(temp.path() / "config" / "ZR Keyboard" / "update.json");
      shell::SettingsWindow window(language, [] { return std::vector<update::AttachedProduct>{}; });
      QSignalSpy finished(&window, &shell::SettingsWindow::checkFinished);
      window.show();
      failures += !finished.wait(20000);
      failures += !saveSettingsGrab(window, file("noserver"));
    }
  }
  std::printf("screenshots in %s (%d failures)\n", qPrintable(out.path()), failures);
  return failures == 0 ? 0 : 1;
}

}  // namespace zr::testing

/*
 * Runs as a second entry point of the test program rather than as a test: with no screenshots role
 * it returns nothing and main goes on to the tests. With the role, it points a Language at the
 * build's data and a throwaway settings file, then applies each of the two languages in turn and
 * saves a fresh grab of every window under it. It returns 2 if a language cannot be applied, 1 if
 * any picture failed to save, and 0 otherwise.
 */
#pragma once
// Renders every shell window in English and Chinese to PNG files, at the scale the process
// runs with (QT_SCALE_FACTOR): the test program started with
// ZR_SHELL_TEST_ROLE=screenshots:<folder>. Files: <folder>/shell_<window>_<language>_<scale>x.png.

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <optional>

#include "shell/about_window.h"
#include "shell/language.h"
#include "shell/message_window.h"
#include "shell/skin_frame.h"

namespace zr::testing {

inline bool saveGrab(QWidget& widget, const QString& path) {
  widget.show();
  // Five rounds of event processing let showing, layout and any pending relabelling settle before
  // the pixels are taken.
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
  }
  return widget.grab().save(path);
}

inline std::optional<int> runScreenshotRole() {
  const QString role = qEnvironmentVariable("ZR_SHELL_TEST_ROLE");
  if (!role.startsWith(QStringLiteral("screenshots:"))) {
    return std::nullopt;
  }
  // Twelve characters is the length of "screenshots:", so the rest is the output folder.
  const QDir out(role.mid(12));
  QDir().mkpath(out.path());
  // The pixel ratio follows QT_SCALE_FACTOR: a factor of 2 gives the suffix "2x".
  const QString scale = QString::number(qRound(qApp->devicePixelRatio())) + QStringLiteral("x");
  // A temporary folder holds the settings and skin files, so rendering never reads or writes the
  // user's own.
  QTemporaryDir config;
  shell::Language::Paths paths;
  paths.languageList = QStringLiteral(ZR_BUILD_DATA_DIR "/DefaultData/Language.config");
  paths.translationsDir = QStringLiteral(ZR_BUILD_DATA_DIR "/translations");
  paths.settingsFile = config.filePath(QStringLiteral("settings.ini"));
  shell::Language language(paths);
  const char* names[] = {"en", "zh_CN"};
  int failures = 0;
  for (int index : {0, 1}) {
    if (!language.apply(index)) {
      return 2;
    }
    QApplication::processEvents();
    const auto file = [&](const char* window) {
      return out.filePath(QStringLiteral("shell_%1_%2_%3.png").arg(window, names[index], scale));
    };
    {
      shell::MessageWindow message(nullptr, QStringLiteral("message_text_22"), true, true);
      // Each window lives in its own block and is destroyed before the next is built, and each
      // failed save adds one to the count.
      failures += !saveGrab(message, file("message"));
    }
    {
      shell::MessageWindow notice(nullptr, QStringLiteral("message_text_5"), true, false);
      failures += !saveGrab(notice, file("notice"));
    }
    {
      shell::AboutWindow about;
      failures += !saveGrab(about, file("about"));
    }
    {
      shell::SkinFrame skin;
      skin.setRecord(shell::SkinRecord(config.filePath(QStringLiteral("main.ini"))));
      failures += !saveGrab(skin, file("skin_images"));
      // Clicking the colour button brings up the colour page, so the same frame gives a second
      // picture.
      skin.findChild<QPushButton*>(QStringLiteral("skin_color"))->click();
      failures += !saveGrab(skin, file("skin_colours"));
    }
  }
  std::printf("screenshots in %s\n", qPrintable(out.path()));
  return failures == 0 ? 0 : 1;
}

}  // namespace zr::testing

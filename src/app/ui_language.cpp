/*
 * Sets the whole application's theme and translations at start-up. applyUiLanguage always applies
 * the dark palette, the font and the menu and tooltip style sheet first. It then looks for a
 * translations folder and, when one is found, installs an English translator and then one for the
 * chosen language. Translators are parented to the application, so they live as long as it does.
 */
#include "app/ui_language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPalette>
#include <QTranslator>

#include "app/app_look.h"

namespace zr::app {
namespace {

void applyFallbackLook(QApplication& app) {
  QFont font(QStringLiteral("Noto Sans"));
  // The CJK family comes second, as a fallback for characters the first family lacks.
  font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(13);
  QApplication::setFont(font);
  QPalette p;
  p.setColor(QPalette::Window, look::kWindow);
  p.setColor(QPalette::Base, look::kPanel);
  p.setColor(QPalette::AlternateBase, look::kRaised);
  p.setColor(QPalette::Button, look::kRaised);
  p.setColor(QPalette::WindowText, look::kText);
  p.setColor(QPalette::Text, look::kText);
  p.setColor(QPalette::ButtonText, look::kText);
  p.setColor(QPalette::ToolTipBase, look::kRaised);
  p.setColor(QPalette::ToolTipText, look::kText);
  p.setColor(QPalette::Highlight, look::kFocus);
  p.setColor(QPalette::HighlightedText, look::kWindow);
  p.setColor(QPalette::PlaceholderText, look::kDimText);
  p.setColor(QPalette::Mid, look::kBorder);
  // QPalette::setColor without a group sets every group, so only these three text roles get a
  // separate disabled colour.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, look::kDisabled);
  }
  QApplication::setPalette(p);
  // Appends to the existing style sheet rather than replacing it. %3 and %4 are each used in more
  // than one rule.
  app.setStyleSheet(
      app.styleSheet() +
      QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; padding: 4px; }"
                     "QMenu::item { padding: 6px 24px 6px 24px; border-radius: 4px; }"
                     "QMenu::item:selected { background: %4; }"
                     "QMenu::item:disabled { color: %5; }"
                     "QMenu::separator { height: 1px; background: %3; margin: 4px 8px; }"
                     "QToolTip { background: %4; color: %2; border: 1px solid %3; }")
          .arg(look::kPanel.name(), look::kText.name(), look::kBorder.name(), look::kRaised.name(),
               look::kDisabled.name()));
}

}  // namespace

QString translationsFolder() {
  const QString appDir = QCoreApplication::applicationDirPath();
  // Tried in this order: the environment variable, the build-time data folder, then the folder
  // relative to the executable. When ZR_DATA_DIR is unset, the first candidate is "/translations".
  const QStringList candidates = {
      qEnvironmentVariable("ZR_DATA_DIR") + QStringLiteral("/translations"),
      QStringLiteral(ZR_APP_BUILD_DATA_DIR "/translations"),
      appDir + QStringLiteral("/../share/zr-keyboard/translations"),
  };
  for (const QString& folder : candidates) {
    // A folder counts only if it holds zr_en.qm; a folder with other languages only is skipped.
    if (QFileInfo(folder + QStringLiteral("/zr_en.qm")).isFile()) {
      return QDir(folder).absolutePath();
    }
  }
  return {};
}

void applyUiLanguage(QApplication& app, const QString& lang) {
  applyFallbackLook(app);
  const QString folder = translationsFolder();
  // Without a folder no translator is installed, and qtTrId returns the ids themselves.
  if (folder.isEmpty()) {
    return;
  }
  auto* english = new QTranslator(&app);
  if (english->load(QStringLiteral("zr_en"), folder)) {
    QCoreApplication::installTranslator(english);
  }
  // "en" is already covered. Any other value tries zr_<lang>, for example "zh_CN" gives zr_zh_CN.
  // A failed load installs nothing and leaves English alone.
  if (lang != QLatin1String("en")) {
    auto* chosen = new QTranslator(&app);
    if (chosen->load(QStringLiteral("zr_") + lang, folder)) {
      QCoreApplication::installTranslator(chosen);
    }
  }
}

}  // namespace zr::app

/*
 * Sets up the application's dark look. The library's resources are registered once, on first use;
 * the style sheet is read from them; and applyDarkTheme installs the Fusion style, a palette built
 * from the palette constants, the theme fonts and that sheet. applySkinStyleSheet replaces the
 * application's sheet with the theme's sheet followed by a skin's own rules.
 */
#include "controls/theme.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

#include "controls/palette.h"
#include "controls/resources.h"

// Resources of a static library are registered by hand, once, before they are used.
static void initControlsResources() {
  // The static local's initialiser runs only once, even when several threads make the first call
  // together, so each resource set is registered a single time.
  static const bool done = [] {
    Q_INIT_RESOURCE(theme);
    Q_INIT_RESOURCE(controls_data);
    return true;
  }();
  (void)done;
}

namespace zr::controls {

void ensureResources() {
  initControlsResources();
}

QString themeStyleSheet() {
  initControlsResources();
  QFile file(QStringLiteral(":/zr/theme/dark.qss"));
  if (!file.open(QIODevice::ReadOnly)) {
    // A sheet that cannot be opened gives an empty string, and applying it leaves the application
    // without a style sheet.
    return {};
  }
  return QString::fromUtf8(file.readAll());
}

static QPalette darkPalette() {
  using namespace palette;
  QPalette p;
  p.setColor(QPalette::Window, color(kWindow));
  p.setColor(QPalette::WindowText, color(kText));
  p.setColor(QPalette::Base, color(kPanel));
  p.setColor(QPalette::AlternateBase, color(kRaised));
  p.setColor(QPalette::ToolTipBase, color(kRaised));
  p.setColor(QPalette::ToolTipText, color(kText));
  p.setColor(QPalette::PlaceholderText, color(kDimText));
  p.setColor(QPalette::Text, color(kText));
  p.setColor(QPalette::Button, color(kRaised));
  p.setColor(QPalette::ButtonText, color(kText));
  p.setColor(QPalette::BrightText, color(kAccentHover));
  p.setColor(QPalette::Light, color(kBorder));
  p.setColor(QPalette::Midlight, color(kRaised));
  p.setColor(QPalette::Mid, color(kBorder));
  p.setColor(QPalette::Dark, color(kWindow));
  p.setColor(QPalette::Shadow, QColor(0, 0, 0));
  p.setColor(QPalette::Highlight, color(kFocus));
  p.setColor(QPalette::HighlightedText, color(kWindow));
  p.setColor(QPalette::Link, color(kFocus));
  p.setColor(QPalette::LinkVisited, color(kFocus));
  // setColor without a group sets every group, so these disabled text roles and the disabled
  // highlight are the only entries that differ from the active colours.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, color(kDisabled));
  }
  p.setColor(QPalette::Disabled, QPalette::Highlight, color(kBorder));
  return p;
}

void applyDarkTheme(QApplication& app) {
  initControlsResources();
  // When Fusion cannot be created, the current style stays.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
    QApplication::setStyle(fusion);
  }
  QApplication::setPalette(darkPalette());
  QFont font = QApplication::font();
  // Latin text in Noto Sans where it is installed; CJK (and Latin, where Noto Sans is absent)
  // from Noto Sans CJK SC, which the setup script installs.
  font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans CJK SC")});
  font.setPointSizeF(9.5);
  font.setHintingPreference(QFont::PreferNoHinting);
  QApplication::setFont(font);
  app.setStyleSheet(themeStyleSheet());
}

void applySkinStyleSheet(QApplication& app, const QString& extra) {
  // The theme sheet is read again on each call, so an empty extra gives exactly the theme's sheet
  // back.
  QString sheet = themeStyleSheet();
  if (!extra.isEmpty()) {
    sheet += QLatin1Char('\n') + extra;
  }
  app.setStyleSheet(sheet);
}

}  // namespace zr::controls

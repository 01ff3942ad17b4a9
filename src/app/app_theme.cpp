#include "app/app_theme.h"

#include <QFont>
#include <QPalette>

#include "app/app_look.h"

namespace zr::app {
namespace {

void applyFallbackLook(QApplication& app) {
  QFont font(QStringLiteral("Noto Sans"));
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
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, look::kDisabled);
  }
  QApplication::setPalette(p);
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

void applyLook(QApplication& app) {
  applyFallbackLook(app);
}

}  // namespace zr::app

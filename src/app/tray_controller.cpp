/*
 * Builds the tray icon and its menu, then routes their actions. Settings and About become this
 * object's signals, Exit calls the window's requestExit directly, and a left click toggles the
 * window. Whether a tray exists is checked once, at construction, and decides both whether the
 * icon is shown and whether the window hides to the tray. Menu texts are set by retranslate at
 * construction and again whenever the menu gets a language change.
 */
#include "app/tray_controller.h"

#include <QEvent>

#include "app/app_look.h"
#include "app/demo_devices.h"
#include "app/main_window.h"

namespace zr::app {

TrayController::TrayController(MainWindow& window, DemoDevices* demo, QObject* parent)
    : QObject(parent), window_(window), available_(QSystemTrayIcon::isSystemTrayAvailable()) {
  // The object names stay the same in every language, so action() and tests can find items by
  // them.
  menu_.setObjectName(QStringLiteral("tray_menu"));
  settings_ = menu_.addAction(QString());
  settings_->setObjectName(QStringLiteral("setwnd_menu"));
  about_ = menu_.addAction(QString());
  about_->setObjectName(QStringLiteral("about_menu"));
  // The demo submenu and the separator before it are added only when demo devices were passed.
  if (demo != nullptr) {
    menu_.addSeparator();
    demo->populate(&demoMenu_);
    menu_.addMenu(&demoMenu_);
  }
  menu_.addSeparator();
  exit_ = menu_.addAction(QString());
  exit_->setObjectName(QStringLiteral("exit"));
  connect(settings_, &QAction::triggered, this, &TrayController::settingsRequested);
  connect(about_, &QAction::triggered, this, &TrayController::aboutRequested);
  connect(exit_, &QAction::triggered, &window_, &MainWindow::requestExit);

  // The window's icon: its sizes are drawn once for both.
  icon_.setIcon(window_.windowIcon());
  icon_.setToolTip(QStringLiteral("ZR Keyboard"));
  icon_.setContextMenu(&menu_);
  connect(&icon_, &QSystemTrayIcon::activated, this, &TrayController::activate);
  // The window is told in every case, so it hides to the tray only when a tray exists.
  window_.setHidesToTray(available_);
  if (available_) {
    icon_.show();
  }
  // The filter sits on the menu, which receives LanguageChange when the installed translators
  // change.
  menu_.installEventFilter(this);
  retranslate();
}

QAction* TrayController::action(const QString& objectName) const {
  // Searches only the menu's top-level actions, not the demo submenu; returns null when no name
  // matches.
  for (QAction* a : menu_.actions()) {
    if (a->objectName() == objectName) {
      return a;
    }
  }
  return nullptr;
}

void TrayController::activate(QSystemTrayIcon::ActivationReason reason) {
  // Only a plain click toggles the window; other activation reasons are ignored here.
  if (reason == QSystemTrayIcon::Trigger) {
    window_.toggleVisible();
  }
}

bool TrayController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &menu_ && event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  return QObject::eventFilter(watched, event);
}

void TrayController::retranslate() {
  //% "Settings"
  settings_->setText(qtTrId("setwnd_menu_text"));
  //% "About"
  about_->setText(qtTrId("about_menu_text"));
  //% "Exit"
  exit_->setText(qtTrId("exit_menu_text"));
}

}  // namespace zr::app

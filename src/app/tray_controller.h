#pragma once
// TrayController: the notification-area icon and its menu. Left click toggles the main window;
// the menu holds "setwnd_menu", "about_menu", in demo mode the "Demo devices" submenu, and
// "exit". Without a tray on the desktop the icon is not shown and closing the window minimises it
// instead.

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

namespace zr::app {

class DemoDevices;
class MainWindow;

class TrayController : public QObject {
  Q_OBJECT
 public:
  // demo may be null.
  TrayController(MainWindow& window, DemoDevices* demo, QObject* parent = nullptr);

  QMenu* menu() { return &menu_; }
  bool available() const { return available_; }
  QAction* action(const QString& objectName) const;
  // What a left click does (also for tests).
  void activate(QSystemTrayIcon::ActivationReason reason);

 signals:
  void settingsRequested();
  void aboutRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void retranslate();

  MainWindow& window_;
  QSystemTrayIcon icon_;
  QMenu menu_;
  QMenu demoMenu_;
  QAction* settings_;
  QAction* about_;
  QAction* exit_;
  bool available_;
};

}  // namespace zr::app

#pragma once
// ChildWindows: the main window's child windows (settings, about, skin, music), each open at
// most once at a time. open() raises the one already open instead of making another; closeAll()
// closes every open one (tray click, exit, the selected device going away).
//
// A window may belong to a device (its page is given to open()); closeWindowsOf(page) closes
// those, and every other dialog that a section of that page opened (colour window, message
// windows), when the device goes away, so that none acts on a device that is no longer there.

#include <QDialog>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace zr::app {

class ChildWindows : public QObject {
  Q_OBJECT
 public:
  using Factory = std::function<QDialog*(QWidget* owner)>;

  ChildWindows(QWidget* owner, QObject* parent = nullptr) : QObject(parent), owner_(owner) {}

  // Opens the window named `name` made by factory (window-modal to the owner), or raises it
  // when it is open already. Returns the window (null when the factory made none). devicePage:
  // the page of the device the window belongs to (none: the program's own window).
  QDialog* open(const QString& name, const Factory& factory, QWidget* devicePage = nullptr);
  bool isOpen(const QString& name) const;
  QDialog* window(const QString& name) const;
  void closeAll();
  // Closes the windows that belong to the device of devicePage: those opened for it here and
  // every open dialog whose parent is (within) that page.
  void closeWindowsOf(QWidget* devicePage);

 private:
  QWidget* owner_;
  // Open windows by name; an entry leaves when its window finishes or is destroyed.
  QMap<QString, QDialog*> open_;
  // The device page each open window belongs to (absent: none).
  QMap<QString, QWidget*> devicePages_;
};

}  // namespace zr::app

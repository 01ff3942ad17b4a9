#pragma once
// ChildWindows: the main window's child windows (settings, about, skin), each open at most
// once at a time. open() raises the one already open instead of making another; closeAll()
// closes every open one (tray click, exit, the selected device going away).

#include <QDialog>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>

namespace zr::app {

class ChildWindows : public QObject {
  Q_OBJECT
 public:
  using Factory = std::function<QDialog*(QWidget* owner)>;

  ChildWindows(QWidget* owner, QObject* parent = nullptr) : QObject(parent), owner_(owner) {}

  // Opens the window named `name` made by factory (window-modal to the owner), or raises it
  // when it is open already. Returns the window (null when the factory made none).
  QDialog* open(const QString& name, const Factory& factory);
  bool isOpen(const QString& name) const;
  QDialog* window(const QString& name) const;
  void closeAll();

 private:
  QWidget* owner_;
  // Open windows by name; an entry leaves when its window finishes or is destroyed.
  QMap<QString, QDialog*> open_;
};

}  // namespace zr::app

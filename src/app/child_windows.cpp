#include "app/child_windows.h"

namespace zr::app {

QDialog* ChildWindows::open(const QString& name, const Factory& factory) {
  if (QDialog* existing = window(name)) {
    existing->raise();
    existing->activateWindow();
    return existing;
  }
  QDialog* dialog = factory(owner_);
  if (dialog == nullptr) {
    return nullptr;
  }
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  open_[name] = dialog;
  connect(dialog, &QDialog::finished, this, [this, name, dialog] {
    if (open_.value(name) == dialog) {
      open_.remove(name);
    }
  });
  connect(dialog, &QObject::destroyed, this, [this, name, dialog] {
    if (open_.value(name) == dialog) {
      open_.remove(name);
    }
  });
  dialog->open();
  return dialog;
}

bool ChildWindows::isOpen(const QString& name) const {
  return window(name) != nullptr;
}

QDialog* ChildWindows::window(const QString& name) const {
  return open_.value(name, nullptr);
}

void ChildWindows::closeAll() {
  const QList<QDialog*> windows = open_.values();
  open_.clear();
  for (QDialog* dialog : windows) {
    dialog->reject();
  }
}

}  // namespace zr::app

/*
 * Keeps a name-keyed registry of single-instance dialogs, and optionally the device page each one
 * belongs to. open() either raises the registered dialog or builds one through the factory,
 * registers it, and removes it again when it finishes or is destroyed. closeAll() and
 * closeWindowsOf() only reject dialogs, and the removal from the registry follows from those same
 * signals.
 */
#include "app/child_windows.h"

#include <QApplication>

namespace zr::app {

QDialog* ChildWindows::open(const QString& name, const Factory& factory, QWidget* devicePage) {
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
  // Drop any stale page entry first, so a window opened without a page never carries the page of
  // an earlier window of the same name.
  devicePages_.remove(name);
  if (devicePage != nullptr) {
    devicePages_[name] = devicePage;
  }
  // Compares the stored pointer so that a late signal from an older window of the same name cannot
  // unregister a newer one. It runs twice per window (finished, then destroyed), and the second
  // call is a no-op.
  const auto forget = [this, name, dialog] {
    if (open_.value(name) == dialog) {
      open_.remove(name);
      devicePages_.remove(name);
    }
  };
  connect(dialog, &QDialog::finished, this, forget);
  connect(dialog, &QObject::destroyed, this, forget);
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
  // Copy the windows and clear the maps before rejecting: each reject emits finished, which runs
  // forget, and forget then finds nothing to remove instead of editing the map mid-loop.
  const QList<QDialog*> windows = open_.values();
  open_.clear();
  devicePages_.clear();
  for (QDialog* dialog : windows) {
    dialog->reject();
  }
}

namespace {

// Whether widget lies within page, across window borders (a dialog's parent is the widget
// that opened it).
bool within(const QWidget* widget, const QWidget* page) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (w == page) {
      return true;
    }
  }
  return false;
}

}  // namespace

void ChildWindows::closeWindowsOf(QWidget* devicePage) {
  if (devicePage == nullptr) {
    return;
  }
  // Guarded pointers, because rejecting one dialog may destroy another in the list (for example a
  // dialog parented to it).
  QList<QPointer<QDialog>> closing;
  for (auto it = devicePages_.cbegin(); it != devicePages_.cend(); ++it) {
    if (it.value() == devicePage) {
      closing << open_.value(it.key());
    }
  }
  // Dialogs opened by the page's sections are top-level windows and not in the registry, so every
  // top-level window is checked by its parent chain.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(top);
    if (dialog != nullptr && dialog->isVisible() && within(dialog, devicePage) &&
        !closing.contains(dialog)) {
      closing << dialog;
    }
  }
  // A window in a modal loop of its own (message windows) leaves it when control returns there.
  for (const QPointer<QDialog>& guard : closing) {
    // Skips entries whose dialog is already gone or already hidden by an earlier reject in this
    // loop.
    if (QDialog* dialog = guard.data(); dialog != nullptr && dialog->isVisible()) {
      dialog->reject();
    }
  }
}

}  // namespace zr::app

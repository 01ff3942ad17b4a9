#pragma once
// WindowSizeRecord: the main window comes back at the size the user left it. The size is kept
// under "WINDOW/WIDTH" and "WINDOW/HEIGHT" of the window's settings file (beside "LANGUAGE"),
// written a moment after the user stops resizing and when the window is hidden, never while a
// drag is under way. A maximised or full-screen window keeps the size it had before.
//
// A stored size smaller than the window's minimum is brought up to it (the window manager keeps
// a window larger than the screen on it); a missing or unreadable record leaves the window at
// its base size.

#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>
#include <optional>

class QWidget;

namespace zr::app {

class WindowSizeRecord : public QObject {
  Q_OBJECT
 public:
  // How long after the last resize the size is written.
  static constexpr int kSaveDelayMs = 500;

  // Follows window from now on; settingsFile is the INI file the size is kept in.
  WindowSizeRecord(QWidget& window, QString settingsFile, QObject* parent = nullptr);

  // The stored size, if any (as it stands in the file).
  std::optional<QSize> stored() const;
  // Resizes the window to the stored size (at least its minimum).
  void restore();
  // Writes the window's present (normal) size when it differs from the stored one.
  bool save();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  QString settingsFile_;
  QTimer saveTimer_;
  bool restoring_ = false;
};

}  // namespace zr::app

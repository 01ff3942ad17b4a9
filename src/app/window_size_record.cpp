/*
 * Keeps the window's normal size in an INI file by means of an event filter on the window. Each
 * resize of a visible window restarts one single-shot timer, so a drag's burst of resizes ends in
 * a single save kSaveDelayMs after the last one. Hiding the window writes a pending save at once.
 * restore raises a flag around its own resize so the size it applies is not scheduled for saving.
 */
#include "app/window_size_record.h"

#include <QEvent>
#include <QWidget>
#include <cstdio>

#include "shell/settings_file.h"

namespace zr::app {
namespace {

constexpr const char* kWidthKey = "WINDOW/WIDTH";
constexpr const char* kHeightKey = "WINDOW/HEIGHT";

}  // namespace

WindowSizeRecord::WindowSizeRecord(QWidget& window, QString settingsFile, QObject* parent)
    : QObject(parent), window_(window), settingsFile_(std::move(settingsFile)) {
  saveTimer_.setSingleShot(true);
  saveTimer_.setInterval(kSaveDelayMs);
  connect(&saveTimer_, &QTimer::timeout, this, &WindowSizeRecord::save);
  window_.installEventFilter(this);
}

std::optional<QSize> WindowSizeRecord::stored() const {
  const shell::IniFile settings(settingsFile_);
  bool widthOk = false;
  bool heightOk = false;
  // A missing key or a non-numeric value sets its ok flag false.
  const int width = settings.value(QLatin1String(kWidthKey)).toInt(&widthOk);
  const int height = settings.value(QLatin1String(kHeightKey)).toInt(&heightOk);
  if (!widthOk || !heightOk || width <= 0 || height <= 0) {
    return std::nullopt;
  }
  return QSize(width, height);
}

void WindowSizeRecord::restore() {
  std::optional<QSize> size = stored();
  if (!size) {
    return;
  }
  // The window manager keeps a window larger than a smaller screen on that screen.
  restoring_ = true;
  // expandedTo takes the larger value in each dimension: a stored 300x200 with a minimum of
  // 400x150 gives 400x200.
  window_.resize(size->expandedTo(window_.minimumSize()));
  restoring_ = false;
}

bool WindowSizeRecord::save() {
  // Stopping the timer means a direct call also cancels a pending timed save.
  saveTimer_.stop();
  if (window_.isMaximized() || window_.isFullScreen() || window_.isMinimized()) {
    return true;  // the size to come back to is the one from before
  }
  const QSize size = window_.size();
  // Compared with what the file holds now, so an unchanged size writes nothing.
  if (stored() == size) {
    return true;
  }
  shell::IniFile settings(settingsFile_);
  settings.setValue(QLatin1String(kWidthKey), size.width());
  settings.setValue(QLatin1String(kHeightKey), size.height());
  QString error;
  if (!settings.save(&error)) {
    // The error goes only to stderr. The timer's call ignores the false result.
    std::fprintf(stderr, "zr-keyboard: the window size was not stored: %s\n", qPrintable(error));
    return false;
  }
  return true;
}

bool WindowSizeRecord::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_) {
    // Resizes while the window is hidden, such as before it is first shown, are not scheduled.
    if (event->type() == QEvent::Resize && !restoring_ && window_.isVisible()) {
      saveTimer_.start();
    } else if (event->type() == QEvent::Hide && saveTimer_.isActive()) {
      save();
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zr::app

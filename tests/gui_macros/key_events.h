#pragma once
// Key events as the desktop delivers them: the native scan code is the xkb key code, the
// Linux key code + 8, whatever the layout makes of the key.

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <cstdint>

namespace zr::testing {

inline void sendKey(QWidget* receiver, std::uint32_t evdevCode, bool down,
                    bool autoRepeat = false) {
  QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier,
                  evdevCode + 8, 0, 0, QStringLiteral("x"), autoRepeat);
  QApplication::sendEvent(receiver, &event);
}

inline void tapKey(QWidget* receiver, std::uint32_t evdevCode) {
  sendKey(receiver, evdevCode, true);
  sendKey(receiver, evdevCode, false);
}

}  // namespace zr::testing

/*
 * Catches key and mouse-button events for one window through an application-wide event filter and
 * reports them as set-1 key codes and button messages. start resets the held lists and installs
 * the filter. eventFilter then sends events of the active window's widgets to handleKey or
 * handleMouse. stop emits releases for everything still held, removes the filter and emits ended.
 * mode_, heldKeys_, heldButtons_ and lastMouse_ are the state these paths share. stopping_ makes a
 * stop that re-enters through its own signals return at once.
 */
#include "pages/key_capture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "core/keys/evdev_scan.h"

namespace zr::pages {
namespace {

// xkb numbers keys as the Linux key code + 8 (X11 reserved codes 0-7).
constexpr quint32 kXkbKeycodeOffset = 8;

// Any other button gives nullopt and is neither tracked nor reported.
std::optional<CapturedButton> buttonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return CapturedButton::Left;
    case Qt::RightButton:
      return CapturedButton::Right;
    case Qt::MiddleButton:
      return CapturedButton::Middle;
    case Qt::BackButton:
      return CapturedButton::Back;
    case Qt::ForwardButton:
      return CapturedButton::Forward;
    default:
      return std::nullopt;
  }
}

}  // namespace

// Registering the types lets keyCaptured and buttonCaptured carry them over queued connections.
KeyCapture::KeyCapture(QObject* parent) : QObject(parent) {
  qRegisterMetaType<CapturedKey>();
  qRegisterMetaType<CapturedButton>();
}

// Only removes the filter if a capture is running. No releases and no ended are emitted here.
KeyCapture::~KeyCapture() {
  if (mode_ != CaptureMode::Off) {
    qApp->removeEventFilter(this);
  }
}

// True only for Append, InsertBefore, InsertAfter and Replace.
bool KeyCapture::recording() const {
  return mode_ != CaptureMode::Off && mode_ != CaptureMode::SingleKey;
}

std::optional<CapturedKey> KeyCapture::keyOf(const QKeyEvent& event) {
  const quint32 native = event.nativeScanCode();
  // The check keeps the unsigned subtraction from wrapping. For example, a native code of 38
  // becomes Linux code 30, which scanCodeFromEvdev then maps to a set-1 key.
  if (native < kXkbKeycodeOffset) {
    return std::nullopt;
  }
  const auto scan = keys::scanCodeFromEvdev(native - kXkbKeycodeOffset);
  if (!scan) {
    return std::nullopt;
  }
  return CapturedKey{scan->code, scan->extended, event.type() == QEvent::KeyPress};
}

// Any running capture is stopped first, so its releases and ended arrive before the new capture
// resets its state. Off or a null window leaves capture stopped. Storing window->window() makes
// events of every child widget of that top-level window match.
void KeyCapture::start(CaptureMode mode, QWidget* window) {
  if (mode_ != CaptureMode::Off) {
    stop();
  }
  if (mode == CaptureMode::Off || window == nullptr) {
    return;
  }
  mode_ = mode;
  window_ = window->window();
  heldKeys_.clear();
  heldButtons_.clear();
  lastMouse_.reset();
  qApp->installEventFilter(this);
}

void KeyCapture::stop() {
  if (mode_ == CaptureMode::Off || stopping_) {
    return;
  }
  // Set before any signal is emitted, so a slot that calls stop or triggers eventFilter returns at
  // once.
  stopping_ = true;
  if (recording()) {
    // Released in the reverse order of pressing, as a hand lets go.
    const std::vector<HeldKey> keys = std::move(heldKeys_);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
      emit keyCaptured(CapturedKey{it->scanCode, it->extended, false});
    }
    const std::vector<CapturedButton> buttons = std::move(heldButtons_);
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
      emit buttonCaptured(*it, false);
    }
  }
  // The moved-from vectors are valid but unspecified; clearing leaves them empty.
  heldKeys_.clear();
  heldButtons_.clear();
  lastMouse_.reset();
  qApp->removeEventFilter(this);
  mode_ = CaptureMode::Off;
  window_.clear();
  stopping_ = false;
  // Emitted only after all state is reset, so a slot may start a new capture.
  emit ended();
}

bool KeyCapture::belongsToWindow(QObject* watched) const {
  QWidget* window = window_.data();
  if (window == nullptr || !watched->isWidgetType()) {
    return false;
  }
  return static_cast<QWidget*>(watched)->window() == window && window->isActiveWindow();
}

bool KeyCapture::eventFilter(QObject* watched, QEvent* event) {
  if (mode_ == CaptureMode::Off || stopping_) {
    return false;
  }
  QWidget* window = window_.data();
  // The QPointer turns null when the window is destroyed, and capture then ends.
  if (window == nullptr) {
    stop();
    return false;
  }
  if (watched == window &&
      (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide)) {
    stop();
    return false;
  }
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // Claiming the key keeps the window's shortcuts from firing while it is being captured.
      if (belongsToWindow(watched)) {
        event->accept();
        return true;
      }
      return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return belongsToWindow(watched) && handleKey(static_cast<QKeyEvent&>(*event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
      // Mouse events are never consumed (always false), so clicks still reach the widgets.
      if (recording() && belongsToWindow(watched)) {
        handleMouse(watched, static_cast<const QMouseEvent&>(*event),
                    event->type() != QEvent::MouseButtonRelease);
      }
      return false;
    default:
      return false;
  }
}

bool KeyCapture::handleKey(QKeyEvent& event) {
  const bool down = event.type() == QEvent::KeyPress;
  // Releases pass through. Every press is consumed, including auto-repeats and keys the table
  // cannot name, which are simply not reported.
  if (mode_ == CaptureMode::SingleKey) {
    if (!down) {
      return false;
    }
    if (!event.isAutoRepeat()) {
      if (const auto key = keyOf(event)) {
        emit keyCaptured(*key);
      }
    }
    return true;
  }
  // In recording modes every key event is consumed, even one that is dropped without a report.
  if (event.isAutoRepeat()) {
    return true;
  }
  const auto key = keyOf(event);
  if (!key) {
    return true;
  }
  // Matched on the scan code and the extended flag together, so a key and its extended twin are
  // tracked apart.
  const auto held = std::find_if(heldKeys_.begin(), heldKeys_.end(), [&](const HeldKey& h) {
    return h.scanCode == key->scanCode && h.extended == key->extended;
  });
  if (down) {
    if (held != heldKeys_.end()) {
      return true;  // a repeat that was not marked as one
    }
    heldKeys_.push_back(HeldKey{key->scanCode, key->extended});
  } else {
    if (held == heldKeys_.end()) {
      return true;  // went down before capture started
    }
    heldKeys_.erase(held);
  }
  emit keyCaptured(*key);
  return true;
}

void KeyCapture::handleMouse(QObject* watched, const QMouseEvent& event, bool down) {
  const auto button = buttonOf(event.button());
  if (!button) {
    return;
  }
  // An ignored press travels on to the parent widgets as a copy; it equals the previous
  // message and is dropped here, as a second press without a release is.
  const std::pair<CapturedButton, bool> message{*button, down};
  // The repeat check comes before the exclusion check, so a click on the excluded widget still
  // becomes the previous message.
  if (lastMouse_ == message) {
    return;
  }
  lastMouse_ = message;
  QWidget* excluded = excluded_.data();
  auto* target = static_cast<QWidget*>(watched);
  if (excluded != nullptr && (target == excluded || excluded->isAncestorOf(target))) {
    return;
  }
  const auto held = std::find(heldButtons_.begin(), heldButtons_.end(), *button);
  if (down) {
    // A press of a button already held is not listed twice, but it is still reported.
    if (held == heldButtons_.end()) {
      heldButtons_.push_back(*button);
    }
  } else {
    if (held == heldButtons_.end()) {
      return;  // pressed before capture started
    }
    heldButtons_.erase(held);
  }
  emit buttonCaptured(*button, down);
}

}  // namespace zr::pages

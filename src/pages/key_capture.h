#pragma once
// KeyCapture: catches the keys and mouse buttons the user presses while the program's own
// window has focus, for recording a macro or for taking one key for a key assignment.
//
// Keys are taken by their physical position (the Linux key code behind the event's native scan
// code), so the desktop's layout and language do not change what is recorded. Nothing is
// caught outside the window: no global hook, no special rights, the same on X11 and Wayland.
// When the window loses focus, capture ends by itself.
//
// In the recording modes every key press and release is reported and consumed (nothing is
// typed into the window's widgets and no shortcut fires); auto-repeated presses and a press of
// a key that is already down are dropped, and so is a release of a key that went down before
// capture started. Mouse buttons are reported but not consumed, so the window stays usable
// (the stop button must still work): clicks on the excluded widget are not reported, and a
// button message equal to the previous one is dropped. When capture stops, every key and
// button still held gets its release reported first, so nothing recorded ends pressed.
//
// In SingleKey mode only key presses are reported (and consumed); buttons are not reported.

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

class QKeyEvent;
class QMouseEvent;

namespace zr::pages {

enum class CaptureMode { Off, SingleKey, Append, InsertBefore, InsertAfter, Replace };

struct CapturedKey {
  std::uint16_t scanCode = 0;  // PC set-1 make code, as the key table's capture entries
  bool extended = false;
  bool down = true;
};

enum class CapturedButton { Left, Right, Middle, Back, Forward };

class KeyCapture : public QObject {
  Q_OBJECT
 public:
  explicit KeyCapture(QObject* parent = nullptr);
  ~KeyCapture() override;

  // Starts capturing the key and button events that reach `window` (an event filter on the
  // application, taking only events for widgets of that window while it is active). A capture
  // still running is stopped first (its releases and ended() are reported).
  void start(CaptureMode mode, QWidget* window);
  // Stops; every key still held gets its release emitted first, so nothing ends pressed.
  void stop();
  CaptureMode mode() const { return mode_; }
  bool recording() const;

  // Mouse presses and releases on this widget (or its children) are not reported; the
  // recorder's stop button, so that stopping is not recorded.
  void setExcludedWidget(QWidget* widget) { excluded_ = widget; }

  // The set-1 key a key event stands for (from its native scan code: the xkb key code, which is
  // the Linux key code + 8); nullopt for keys the key table cannot name.
  static std::optional<CapturedKey> keyOf(const QKeyEvent& event);

 signals:
  void keyCaptured(zr::pages::CapturedKey key);                      // SingleKey: presses only
  void buttonCaptured(zr::pages::CapturedButton button, bool down);  // recording modes only
  void ended();  // after stop(), or when the window lost focus (capture then stops itself)

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool belongsToWindow(QObject* watched) const;
  bool handleKey(QKeyEvent& event);
  void handleMouse(QObject* watched, const QMouseEvent& event, bool down);

  struct HeldKey {
    std::uint16_t scanCode;
    bool extended;
  };

  CaptureMode mode_ = CaptureMode::Off;
  QPointer<QWidget> window_;
  QPointer<QWidget> excluded_;
  bool stopping_ = false;
  std::vector<HeldKey> heldKeys_;
  std::vector<CapturedButton> heldButtons_;
  // The previous mouse message (button and press/release), to drop repeats.
  std::optional<std::pair<CapturedButton, bool>> lastMouse_;
};

}  // namespace zr::pages

Q_DECLARE_METATYPE(zr::pages::CapturedKey)
Q_DECLARE_METATYPE(zr::pages::CapturedButton)

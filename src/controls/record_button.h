#pragma once
// The recording indicator: while recording it fades its dot between full and faint and back,
// one step of 20 every 50 ms (255, 235, ..., 95, 80, 100, ..., 240, 255). The fade runs only
// while the button is visible: a hidden window's recording costs no wake-ups.

#include <QPushButton>
#include <QTimer>

namespace zr::controls {

class RecordButton : public QPushButton {
  Q_OBJECT

 public:
  static constexpr int kHigh = 255;
  static constexpr int kLow = 80;
  static constexpr int kStep = 20;
  static constexpr int kIntervalMs = 50;

  explicit RecordButton(QWidget* parent = nullptr);

  // The next fade value and direction (falling true) after one tick.
  struct Fade {
    int value;
    bool falling;
  };
  static Fade nextFade(Fade fade);

  void setBlinking(bool on);
  bool isBlinking() const { return blinking_; }
  // Whether the fade's timer runs (blinking and visible).
  bool fading() const { return timer_.isActive(); }
  int fade() const { return fade_.value; }
  // One tick of the fade, as the timer does it.
  void stepFade();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTimer timer_;
  bool blinking_ = false;
  Fade fade_{kHigh, true};
};

}  // namespace zr::controls

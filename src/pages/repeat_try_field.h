#pragma once
// RepeatTryField ("repeat_input_richedit"): a line edit in which a held key repeats with the
// delay and rate chosen on the page rather than the desktop's, so the user feels the values
// before keeping them. The desktop's own auto-repeat events are dropped; the field repeats the
// held key itself from a timer until the key is let go or the field loses focus.

#include <QLineEdit>
#include <QTimer>

namespace zr::pages {

class RepeatTryField : public QLineEdit {
  Q_OBJECT
 public:
  explicit RepeatTryField(QWidget* parent = nullptr);

  // Delay before the first repeat, in ms; rate 0 (slowest, about 2.5 a second) to 31 (about
  // 30 a second).
  void setRepeat(int delayMs, int rate);
  int repeatIntervalMs() const { return intervalMs_; }
  bool repeating() const { return timer_.isActive(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void repeatHeldKey();
  void stop();

  QTimer timer_;
  int delayMs_ = 500;
  int intervalMs_ = 50;
  // The key being held (0: none) and what it types.
  int heldKey_ = 0;
  Qt::KeyboardModifiers heldModifiers_;
  QString heldText_;
};

}  // namespace zr::pages

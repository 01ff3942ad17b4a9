#pragma once
// A ring that fills clockwise from the top as the value grows.

#include <QWidget>

namespace zr::controls {

class CircleProgress : public QWidget {
  Q_OBJECT

 public:
  explicit CircleProgress(QWidget* parent = nullptr);

  // The ring's sweep in whole degrees: value / (maximum - minimum) of a full turn, clamped to
  // 0-360; 0 when the range is empty (no division by zero).
  static int sweepDegrees(int value, int minimum, int maximum);

  void setRange(int minimum, int maximum);
  void setValue(int value);
  int value() const { return value_; }
  int sweep() const { return sweepDegrees(value_, minimum_, maximum_); }
  void setText(const QString& text);

  QSize sizeHint() const override { return {96, 96}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int minimum_ = 0;
  int maximum_ = 100;
  int value_ = 0;
  QString text_;
};

}  // namespace zr::controls

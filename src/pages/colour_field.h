#pragma once
// The colour window's drawn picker: a hue/saturation field (hue across, saturation from the top
// down) and a value slider beside it, both painted with QPainter and usable with the mouse and
// the arrow keys. Each emits colourPicked() when the user moves it; setColour() emits nothing.

#include <QColor>
#include <QImage>
#include <QWidget>

namespace zr::pages {

class HueSaturationField : public QWidget {
  Q_OBJECT
 public:
  explicit HueSaturationField(QWidget* parent = nullptr);
  void setHueSaturation(int hue, int saturation);
  int hue() const { return hue_; }
  int saturation() const { return saturation_; }
  QSize sizeHint() const override { return {200, 132}; }

 signals:
  void picked(int hue, int saturation);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void pickAt(QPointF point);
  QRectF field() const;

  int hue_ = 0;         // 0-359
  int saturation_ = 0;  // 0-255
  QImage cache_;        // the field at the current size (redrawn on resize only)
};

class ValueSlider : public QWidget {
  Q_OBJECT
 public:
  explicit ValueSlider(QWidget* parent = nullptr);
  void setHueSaturation(int hue, int saturation);
  void setValue(int value);
  int value() const { return value_; }
  QSize sizeHint() const override { return {20, 132}; }

 signals:
  void picked(int value);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void pickAt(qreal y);

  int hue_ = 0;
  int saturation_ = 0;
  int value_ = 255;
};

}  // namespace zr::pages

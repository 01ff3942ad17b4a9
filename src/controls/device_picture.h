#pragma once
// The mouse, the mouse pad or the headset, drawn from the project's own SVG drawings
// (":/zr/pictures/{mouse,pad,headset}.svg"). Elements named "led-<i>" are the LED zones, lit by
// LED index; elements named "button-<i>" are the buttons, clickable by button index.

#include <QColor>
#include <QImage>
#include <QList>
#include <QWidget>
#include <memory>

#include "core/util/device_kind.h"

class QSvgRenderer;

namespace zr::controls {

class DevicePicture : public QWidget {
  Q_OBJECT

 public:
  explicit DevicePicture(QWidget* parent = nullptr);
  ~DevicePicture() override;

  // The keyboard has no drawing here (KeyboardPicture draws it): it shows nothing.
  void setKind(zr::DeviceKind kind);
  zr::DeviceKind kind() const { return kind_; }

  int ledCount() const { return static_cast<int>(leds_.size()); }
  int buttonCount() const { return static_cast<int>(buttons_.size()); }

  // LED colour with its brightness as alpha (0 = dark). Out-of-range indices are ignored.
  void setLedColour(int index, QColor colour);
  void setAllLedColours(const QList<QColor>& colours);
  QColor ledColour(int index) const;

  // A button drawn as chosen (the one the key page edits); -1 for none.
  void setSelectedButton(int index);
  int selectedButton() const { return selectedButton_; }

  // The button's function differs from its default (a small dot at its corner), and the text
  // its tooltip shows. Out-of-range indices are ignored.
  void setButtonMarked(int index, bool marked);
  bool isButtonMarked(int index) const;
  void setButtonToolTip(int index, const QString& tip);
  QString buttonToolTip(int index) const;

  // Button and LED zones in widget coordinates (empty when absent).
  QRectF buttonRect(int index) const;
  QRectF ledRect(int index) const;
  int buttonAt(QPointF point) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void buttonClicked(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct Zone {
    QString id;
    QRectF bounds;  // document coordinates
    QImage mask;    // the element alone, white on transparent, at the current scale
    QRectF target;  // where the mask goes, widget coordinates
  };
  QTransform documentToWidget() const;
  void rebuildMasks();
  void paintTinted(QPainter& painter, const Zone& zone, QColor colour, qreal glow) const;

  zr::DeviceKind kind_ = zr::DeviceKind::Mouse;
  std::unique_ptr<QSvgRenderer> renderer_;
  QList<Zone> leds_;
  QList<Zone> buttons_;
  QList<bool> marked_;
  QStringList tips_;
  QList<QColor> colours_;
  QImage base_;  // the drawing at the current scale
  int hoverButton_ = -1;
  int pressedButton_ = -1;
  int focusButton_ = -1;
  int selectedButton_ = -1;
};

}  // namespace zr::controls

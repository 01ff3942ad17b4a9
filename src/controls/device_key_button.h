#pragma once
// CDeviceKeyButtonUI: one key or LED on a device picture built from widgets. It shows its LED
// colour and strength while lit, the key-set mark (the key being edited) and the key-unset mark
// (its function differs from the default), and remembers whether a rubber band selected it.

#include <QAbstractButton>
#include <QColor>

namespace zr::controls {

class DeviceKeyButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit DeviceKeyButton(QWidget* parent = nullptr);

  void setLit(bool lit);
  bool isLit() const { return lit_; }
  // Light colour; strength 0-255 scales how strongly it shows.
  void setLightColour(QColor colour, int strength = 255);
  QColor lightColour() const { return colour_; }
  int lightStrength() const { return strength_; }

  // Both marks start hidden, as on a fresh page.
  void setKeySetHidden(bool hidden);
  bool keySetHidden() const { return keySetHidden_; }
  void setKeyUnsetHidden(bool hidden);
  bool keyUnsetHidden() const { return keyUnsetHidden_; }

  void setSelectedByArea(bool selected);
  bool selectedByArea() const { return selectedByArea_; }

  QSize sizeHint() const override { return {40, 40}; }

 signals:
  void doubleClicked();  // "dbclick"

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool lit_ = false;
  QColor colour_{Qt::white};
  int strength_ = 255;
  bool keySetHidden_ = true;
  bool keyUnsetHidden_ = true;
  bool selectedByArea_ = false;
};

}  // namespace zr::controls

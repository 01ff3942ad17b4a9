#pragma once
// CSelectPanelUI: a panel of key buttons with rubber-band selection. A drag marks every
// DeviceKeyButton child whose rectangle meets the band as selected by area (and clears the
// others), then reports the end of the selection ("click_select_end").

#include <QWidget>

#include "controls/rubber_band.h"

namespace zr::controls {

class DeviceKeyButton;

class SelectPanel : public QWidget {
  Q_OBJECT

 public:
  explicit SelectPanel(QWidget* parent = nullptr);

  QList<DeviceKeyButton*> selectedButtons() const;

 signals:
  void selectEnded();  // "click_select_end"

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  RubberBand band_;
};

}  // namespace zr::controls

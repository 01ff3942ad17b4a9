#pragma once
// CMpDevicePowerUI: the power panel of one device — battery gauge and level, charge state,
// the wireless logo of a mouse on its receiver, the phone lying on a mouse pad. It is fed the
// power status bytes the model reports and shows nothing until the first report.

#include <QByteArray>
#include <QLabel>
#include <QWidget>

#include "app/power_display.h"

namespace zr::app {

// "device_Power_progress": a battery outline filled to the level.
class BatteryGauge : public QWidget {
  Q_OBJECT
 public:
  explicit BatteryGauge(QWidget* parent = nullptr);
  void setLevel(int level);
  int level() const { return level_; }
  QSize sizeHint() const override { return {30, 14}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int level_ = 0;
};

class CMpDevicePowerUI : public QWidget {
  Q_OBJECT
 public:
  // deviceType: the page's type (a receiver mouse, 6, is kept as 2).
  explicit CMpDevicePowerUI(int deviceType, QWidget* parent = nullptr);

  void setStatus(const QByteArray& status);
  const PowerDisplay& display() const { return display_; }
  bool hasStatus() const { return hasStatus_; }
  int deviceType() const { return deviceType_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refresh();

  int deviceType_;
  bool hasStatus_ = false;
  PowerDisplay display_;
  QWidget* layoutFrame_;
  QLabel* value_;
  QLabel* wireless_;
  BatteryGauge* gauge_;
  QLabel* status_;
  QLabel* phone_;
  QLabel* phoneText_;
};

}  // namespace zr::app

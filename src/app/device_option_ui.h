#pragma once
// CDeviceOptionUI: one entry of the device selector — the kind's icon as the "device_select"
// button (one of an exclusive group: the selected device), the device's name
// ("device_select_name") and the "synchro_device_select" mark that puts the device into
// synchronised lighting. Clicking anywhere on the entry selects it.

#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include "core/devices/usb_device.h"
#include "core/util/device_kind.h"

namespace zr::app {

class CDeviceOptionUI : public QWidget {
  Q_OBJECT
 public:
  // subKind: for mouse pads, 0 hard pad, 1 soft pad.
  CDeviceOptionUI(devices::CTarvixUSBDevice* model, DeviceKind kind, int subKind,
                  QWidget* parent = nullptr);

  devices::CTarvixUSBDevice* model() const { return model_; }
  DeviceKind kind() const { return kind_; }
  int subKind() const { return subKind_; }
  // The page's index in "device_switch" and the power panel's in "device_power_switch" (-1:
  // the device has no power panel).
  void setPageIndex(int index) { pageIndex_ = index; }
  int pageIndex() const { return pageIndex_; }
  void setPowerIndex(int index) { powerIndex_ = index; }
  int powerIndex() const { return powerIndex_; }

  void setSelected(bool selected);
  bool isSelected() const;
  void setSyncMarked(bool marked);
  bool syncMarked() const;
  void setSyncOffered(bool offered);

  QToolButton* selectButton() const { return select_; }
  QToolButton* syncButton() const { return sync_; }
  QString nameText() const;

 signals:
  void selectRequested();
  void syncMarkToggled(bool marked);

 protected:
  void changeEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void retranslate();

  devices::CTarvixUSBDevice* model_;
  DeviceKind kind_;
  int subKind_;
  int pageIndex_ = -1;
  int powerIndex_ = -1;
  QToolButton* select_;
  QToolButton* sync_;
  QLabel* name_;
};

// The kind's translated name ("kb_device_name_text", ...).
QString deviceName(DeviceKind kind, int subKind);

}  // namespace zr::app

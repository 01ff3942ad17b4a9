#pragma once
// DevicePage: the page of one device product in "device_switch", built once and kept for the
// whole run. Until the settings pages fill it, it shows the device's name, its connection, its
// USB IDs, firmware release and device information, beside a drawing of the device.
//
// The page never reads the model itself on the GUI thread: refresh() asks the model's worker
// for a summary and shows it when it arrives.

#include <QLabel>
#include <QWidget>

#include "app/device_summary.h"
#include "core/devices/usb_device.h"
#include "core/util/device_kind.h"

namespace zr::app {

class DevicePage : public QWidget {
  Q_OBJECT
 public:
  DevicePage(devices::CTarvixUSBDevice* model, DeviceKind kind, QWidget* parent = nullptr);

  devices::CTarvixUSBDevice* model() const { return model_; }
  DeviceKind kind() const { return kind_; }
  // The drawing of the device (KeyboardPicture or DevicePicture).
  QWidget* picture() const { return picture_; }
  // Reads the summary again (on the worker); the page updates when it arrives.
  void refresh();
  void showSummary(const DeviceSummary& summary);
  const DeviceSummary& summary() const { return summary_; }

 signals:
  void summaryShown();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  devices::CTarvixUSBDevice* model_;
  DeviceKind kind_;
  DeviceSummary summary_;
  bool hasSummary_ = false;
  QLabel* title_;
  QLabel* subtitle_;
  QWidget* picture_;
  QLabel* linkName_;
  QLabel* linkValue_;
  QLabel* idName_;
  QLabel* idValue_;
  QLabel* firmwareName_;
  QLabel* firmwareValue_;
  QLabel* infoName_;
  QLabel* infoValue_;
};

}  // namespace zr::app

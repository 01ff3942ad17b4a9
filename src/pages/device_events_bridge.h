#pragma once
// DeviceEventsBridge: the device manager's and the models' events, re-posted to the GUI thread
// as queued signals. The core calls the observer members on its own threads (watch thread,
// workers, listeners); each member copies what it needs and returns at once, and the signal is
// emitted later on the thread this object lives on. Events of one core thread keep their order.
//
// Model pointers stay valid for the whole run (models are created once and kept), so they are
// passed as they are.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <set>

#include "core/devices/device_observer.h"
#include "core/devices/usb_device.h"

namespace zr::pages {

class DeviceEventsBridge : public QObject, public devices::DeviceObserver {
  Q_OBJECT
 public:
  explicit DeviceEventsBridge(QObject* parent = nullptr);

  void onDeviceArrived(int slotIndex, const hid::DeviceSlot& slot) override;
  void onDeviceRemoved(int slotIndex, const hid::DeviceSlot& slot) override;
  void onFirstScanDone() override;
  void onModelCreated(devices::CTarvixUSBDevice& model) override;
  void onEntryVisibility(devices::CTarvixUSBDevice& model, bool shown) override;
  void onLinkState(devices::CTarvixUSBDevice& model, int pageIndex, int state) override;
  void onConnectionChanged(devices::CTarvixUSBDevice& model, bool receiver) override;
  void onSyncCode(devices::CTarvixUSBDevice& model, uint16_t code) override;
  void onPowerStatus(devices::CTarvixUSBDevice& model, std::span<const uint8_t> status) override;
  void onModelRefreshed(devices::CTarvixUSBDevice& model, devices::RefreshKind kind) override;
  void onOperationFailed(devices::CTarvixUSBDevice* model, std::string_view operation,
                         int32_t result, std::string_view reason) override;

  // The models whose entries are shown, as of the last entryVisibility emitted: what a view
  // made after those signals starts from.
  const std::set<devices::CTarvixUSBDevice*>& shownModels() const { return shownModels_; }

 signals:
  void deviceArrived(int slotIndex, int deviceType, int role);
  void deviceRemoved(int slotIndex, int deviceType, int role);
  void firstScanDone();
  void modelCreated(zr::devices::CTarvixUSBDevice* model);
  void entryVisibility(zr::devices::CTarvixUSBDevice* model, bool shown);
  void linkState(zr::devices::CTarvixUSBDevice* model, int pageIndex, int state);
  void connectionChanged(zr::devices::CTarvixUSBDevice* model, bool receiver);
  void syncCode(zr::devices::CTarvixUSBDevice* model, int code);
  void powerStatus(zr::devices::CTarvixUSBDevice* model, const QByteArray& status);
  void modelRefreshed(zr::devices::CTarvixUSBDevice* model, int kind);
  void operationFailed(zr::devices::CTarvixUSBDevice* model, const QString& operation, int result,
                       const QString& reason);

 private:
  // Runs f on this object's thread, later, in posting order.
  template <typename F>
  void post(F&& f);

  std::set<devices::CTarvixUSBDevice*> shownModels_;
};

}  // namespace zr::pages

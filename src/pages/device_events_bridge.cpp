/*
 * Turns each device-observer callback, arriving on a core thread, into a queued signal emitted
 * later on the bridge's own thread. Each callback first copies its arguments into values a lambda
 * can own: slot fields become ints, the byte span becomes a QByteArray, string views become
 * QStrings and model references become pointers. post() then queues the lambda. onEntryVisibility
 * alone keeps state: its lambda updates shownModels_ on the receiving thread just before emitting,
 * so the set matches the entryVisibility signals already emitted.
 */
#include "pages/device_events_bridge.h"

#include <QMetaObject>

namespace zr::pages {

DeviceEventsBridge::DeviceEventsBridge(QObject* parent) : QObject(parent) {}

template <typename F>
void DeviceEventsBridge::post(F&& f) {
  // The functor is moved into a queued event and runs only once this object's thread returns to
  // its event loop, never inside the caller.
  QMetaObject::invokeMethod(this, std::forward<F>(f), Qt::QueuedConnection);
}

void DeviceEventsBridge::onDeviceArrived(int slotIndex, const hid::DeviceSlot& slot) {
  // The slot reference is only valid during the call, so its fields are read now and the lambda
  // captures copies.
  const int type = slot.deviceType;
  const int role = slot.role;
  post([this, slotIndex, type, role] { emit deviceArrived(slotIndex, type, role); });
}

void DeviceEventsBridge::onDeviceRemoved(int slotIndex, const hid::DeviceSlot& slot) {
  const int type = slot.deviceType;
  const int role = slot.role;
  post([this, slotIndex, type, role] { emit deviceRemoved(slotIndex, type, role); });
}

void DeviceEventsBridge::onFirstScanDone() {
  post([this] { emit firstScanDone(); });
}

void DeviceEventsBridge::onModelCreated(devices::CTarvixUSBDevice& model) {
  auto* m = &model;
  post([this, m] { emit modelCreated(m); });
}

void DeviceEventsBridge::onEntryVisibility(devices::CTarvixUSBDevice& model, bool shown) {
  auto* m = &model;
  // The set is changed inside the posted lambda rather than here, so it is only touched on this
  // object's thread and changes together with the emitted signal.
  post([this, m, shown] {
    if (shown) {
      shownModels_.insert(m);
    } else {
      shownModels_.erase(m);
    }
    emit entryVisibility(m, shown);
  });
}

void DeviceEventsBridge::onLinkState(devices::CTarvixUSBDevice& model, int pageIndex, int state) {
  auto* m = &model;
  post([this, m, pageIndex, state] { emit linkState(m, pageIndex, state); });
}

void DeviceEventsBridge::onConnectionChanged(devices::CTarvixUSBDevice& model, bool receiver) {
  auto* m = &model;
  post([this, m, receiver] { emit connectionChanged(m, receiver); });
}

void DeviceEventsBridge::onSyncCode(devices::CTarvixUSBDevice& model, uint16_t code) {
  auto* m = &model;
  post([this, m, code] { emit syncCode(m, code); });
}

void DeviceEventsBridge::onPowerStatus(devices::CTarvixUSBDevice& model,
                                       std::span<const uint8_t> status) {
  auto* m = &model;
  // The span's memory is not owned here, so its bytes are copied into a QByteArray the lambda
  // carries.
  QByteArray bytes(reinterpret_cast<const char*>(status.data()),
                   static_cast<qsizetype>(status.size()));
  post([this, m, bytes] { emit powerStatus(m, bytes); });
}

void DeviceEventsBridge::onModelRefreshed(devices::CTarvixUSBDevice& model,
                                          devices::RefreshKind kind) {
  auto* m = &model;
  const int k = static_cast<int>(kind);
  post([this, m, k] { emit modelRefreshed(m, k); });
}

void DeviceEventsBridge::onOperationFailed(devices::CTarvixUSBDevice* model,
                                           std::string_view operation, int32_t result,
                                           std::string_view reason) {
  // Both views are turned into QStrings before returning, because their characters need not
  // outlive the call; model is a pointer here and is forwarded unchecked.
  QString op = QString::fromUtf8(operation.data(), static_cast<qsizetype>(operation.size()));
  QString why = QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size()));
  post([this, model, op, result, why] { emit operationFailed(model, op, result, why); });
}

}  // namespace zr::pages

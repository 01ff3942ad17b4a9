#pragma once
// DeviceOperations: how a page asks a device model to do something. The operation is posted
// onto the model's worker (the GUI thread never does device I/O and never waits); its result
// comes back on the GUI thread, to the callback or as the finished() signal.
//
//   operations.request(model, "applyLighting", [](auto& m) { return m.applyLighting(); });
//   operations.query<Summary>(model, readSummary, this, [this](Summary s) { show(s); });
//
// The device runtime is stopped before this object is destroyed, so no worker task outlives it.

#include <QObject>
#include <QString>
#include <functional>
#include <utility>

#include "core/devices/usb_device.h"

namespace zr::app {

class DeviceOperations : public QObject {
  Q_OBJECT
 public:
  using Operation = std::function<int32_t(devices::CTarvixUSBDevice&)>;

  explicit DeviceOperations(QObject* parent = nullptr) : QObject(parent) {}

  // False when the model's worker has stopped (nothing will be reported).
  bool request(devices::CTarvixUSBDevice* model, const QString& name, Operation operation) {
    return model->run([this, name, operation = std::move(operation)](auto& m) {
      const int result = operation(m);
      QMetaObject::invokeMethod(
          this, [this, &m, name, result] { emit finished(&m, name, result); },
          Qt::QueuedConnection);
    });
  }

  // Runs read on the worker and hands its value to done on context's thread. context must live
  // until the worker has stopped (pages and the window do).
  template <typename R>
  static bool query(devices::CTarvixUSBDevice* model,
                    std::function<R(devices::CTarvixUSBDevice&)> read, QObject* context,
                    std::function<void(R)> done) {
    return model->run([read = std::move(read), context, done = std::move(done)](auto& m) {
      R value = read(m);
      QMetaObject::invokeMethod(
          context, [done, value = std::move(value)] { done(value); }, Qt::QueuedConnection);
    });
  }

 signals:
  void finished(zr::devices::CTarvixUSBDevice* model, const QString& name, int result);
};

}  // namespace zr::app

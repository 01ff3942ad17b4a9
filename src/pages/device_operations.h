#pragma once
// DeviceOperations: how a page asks a device model to do something. The operation is posted
// onto the model's worker (the GUI thread never does device I/O and never waits); its result
// comes back on the GUI thread, to the callback or as the finished() signal.
//
//   operations.request(model, "applyLighting", [](auto& m) { return m.applyLighting(); });
//   DeviceOperations::query<Summary>(model, readSummary, this, [this](Summary s) { show(s); });
//
// The receiver may go away while the device is still busy (a stalled device answers seconds
// later): the result is then dropped. The guard is created and read on the GUI thread only;
// the worker merely carries it.

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

#include "core/devices/usb_device.h"

namespace zr::pages {

class DeviceOperations : public QObject {
  Q_OBJECT
 public:
  using Operation = std::function<int32_t(devices::CTarvixUSBDevice&)>;

  explicit DeviceOperations(QObject* parent = nullptr) : QObject(parent) {}

  // False when the model's worker has stopped (nothing will be reported).
  bool request(devices::CTarvixUSBDevice* model, const QString& name, Operation operation) {
    auto guard = std::make_shared<QPointer<DeviceOperations>>(this);
    return model->run([guard, name, operation = std::move(operation)](auto& m) {
      const int result = operation(m);
      deliver([guard, &m, name, result] {
        if (DeviceOperations* self = guard->data()) {
          emit self->finished(&m, name, result);
        }
      });
    });
  }

  // Runs read on the worker and hands its value to done on the GUI thread, unless context is
  // gone by then.
  template <typename R>
  static bool query(devices::CTarvixUSBDevice* model,
                    std::function<R(devices::CTarvixUSBDevice&)> read, QObject* context,
                    std::function<void(R)> done) {
    auto guard = std::make_shared<QPointer<QObject>>(context);
    return model->run([read = std::move(read), guard, done = std::move(done)](auto& m) {
      R value = read(m);
      deliver([guard, done, value = std::move(value)] {
        if (!guard->isNull()) {
          done(value);
        }
      });
    });
  }

 Q_SIGNALS:
  void finished(zr::devices::CTarvixUSBDevice* model, const QString& name, int result);

 private:
  // Queues f to the GUI thread (the application object lives as long as the event loop).
  template <typename F>
  static void deliver(F&& f) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<F>(f),
                              Qt::QueuedConnection);
  }
};

}  // namespace zr::pages

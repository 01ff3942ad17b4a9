#pragma once
// MouseEditWriter: the mouse page's edits, run on the mouse model's worker. Single edits
// (a stage switched on, a colour) go as one operation each; streams of values (a slider held
// by the user, keys on a slider) go through a DragCoalescer so the mouse gets the last value.
// Every result comes back on the GUI thread as editFinished(); a receiver that is gone by
// then hears nothing.
//
// The coalescers live in shared pointers that every task posted to the worker also holds, so
// a page destroyed while the worker still sends never leaves a task pointing at freed memory.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "core/devices/mouse_device.h"
#include "pages/drag_coalescer.h"

namespace zr::pages {

class MouseEditWriter : public QObject {
  Q_OBJECT
 public:
  using Edit = std::function<devices::MouseEditResult(devices::CTarvixMouseDevice&)>;

  MouseEditWriter(devices::CTarvixUSBDevice* model, QObject* parent = nullptr);

  // Runs edit on the worker once.
  void run(Edit edit);

  // A stream of values for one control: the newest value wins while an earlier one is sent.
  template <typename T>
  std::function<void(const T&)> stream(
      std::function<devices::MouseEditResult(devices::CTarvixMouseDevice&, const T&)> send) {
    auto self = std::make_shared<std::weak_ptr<DragCoalescer<T>>>();
    devices::CTarvixUSBDevice* model = model_;
    QPointer<MouseEditWriter> guard(this);
    auto coalescer = std::make_shared<DragCoalescer<T>>(
        [model, self](std::function<void()> task) {
          return model->run([task = std::move(task), keep = self->lock()](auto&) { task(); });
        },
        [model, guard, send = std::move(send)](const T& value) {
          report(guard,
                 apply(model, [&](devices::CTarvixMouseDevice& m) { return send(m, value); }));
        });
    *self = coalescer;
    return [coalescer](const T& value) { coalescer->submit(value); };
  }

 signals:
  void editFinished(const zr::devices::MouseEditResult& result);

 private:
  static devices::MouseEditResult apply(devices::CTarvixUSBDevice* model, const Edit& edit);
  static void report(const QPointer<MouseEditWriter>& guard, devices::MouseEditResult result);

  devices::CTarvixUSBDevice* model_;
};

}  // namespace zr::pages

#pragma once
// MouseEditWriter: the mouse page's edits, posted through the page's ModelEdits to the mouse
// model's worker. Single edits (a stage switched on, a colour) go as one edit each; streams of
// values (a slider held by the user, keys on a slider) go as a stream, so the mouse gets the
// last value. Every result comes back on the GUI thread as editFinished(); a receiver that is
// gone by then hears nothing.

#include <QObject>
#include <functional>

#include "core/devices/mouse_device.h"
#include "pages/model_edits.h"

namespace zr::pages {

class MouseEditWriter : public QObject {
  Q_OBJECT
 public:
  using Edit = std::function<devices::MouseEditResult(devices::CTarvixMouseDevice&)>;

  MouseEditWriter(ModelEdits* edits, QObject* parent = nullptr);

  // Runs edit on the worker once.
  void run(Edit edit);

  // A stream of values for one control: the newest value wins while an earlier one is sent.
  template <typename T>
  std::function<void(const T&)> stream(
      std::function<devices::MouseEditResult(devices::CTarvixMouseDevice&, const T&)> send) {
    return edits_->stream<T, devices::MouseEditResult>(
        [send = std::move(send)](devices::CTarvixUSBDevice& model, const T& value) {
          return apply(model, [&](devices::CTarvixMouseDevice& m) { return send(m, value); });
        },
        this, [this](devices::MouseEditResult result) { emit editFinished(result); });
  }

 signals:
  void editFinished(const zr::devices::MouseEditResult& result);

 private:
  static devices::MouseEditResult apply(devices::CTarvixUSBDevice& model, const Edit& edit);

  ModelEdits* edits_;
};

}  // namespace zr::pages

#include "pages/mouse_edit_writer.h"

#include <QCoreApplication>

namespace zr::pages {

MouseEditWriter::MouseEditWriter(devices::CTarvixUSBDevice* model, QObject* parent)
    : QObject(parent), model_(model) {}

void MouseEditWriter::run(Edit edit) {
  QPointer<MouseEditWriter> guard(this);
  devices::CTarvixUSBDevice* model = model_;
  const bool posted = model->run(
      [guard, model, edit = std::move(edit)](auto&) { report(guard, apply(model, edit)); });
  if (!posted) {
    devices::MouseEditResult stopped;
    stopped.status = devices::MouseEditStatus::WriteFailed;
    stopped.writeResult = 0;
    stopped.reason = "the mouse's worker has stopped";
    emit editFinished(stopped);
  }
}

devices::MouseEditResult MouseEditWriter::apply(devices::CTarvixUSBDevice* model,
                                                const Edit& edit) {
  auto* mouse = dynamic_cast<devices::CTarvixMouseDevice*>(model);
  if (mouse == nullptr) {
    devices::MouseEditResult wrong;
    wrong.status = devices::MouseEditStatus::NoProfile;
    wrong.reason = "the device is not a mouse";
    return wrong;
  }
  return edit(*mouse);
}

void MouseEditWriter::report(const QPointer<MouseEditWriter>& guard,
                             devices::MouseEditResult result) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [guard, result = std::move(result)] {
        if (MouseEditWriter* self = guard.data()) {
          emit self->editFinished(result);
        }
      },
      Qt::QueuedConnection);
}

}  // namespace zr::pages

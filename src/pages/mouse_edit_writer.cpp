/*
 * Posts mouse edits through ModelEdits and reports every outcome through editFinished. That
 * includes a post that failed and an edit that reached a model that is not a mouse.
 */
#include "pages/mouse_edit_writer.h"

namespace zr::pages {

MouseEditWriter::MouseEditWriter(ModelEdits* edits, QObject* parent)
    : QObject(parent), edits_(edits) {}

void MouseEditWriter::run(Edit edit) {
  const bool posted = edits_->edit<devices::MouseEditResult>(
      [edit = std::move(edit)](devices::CTarvixUSBDevice& model) { return apply(model, edit); },
      this, [this](devices::MouseEditResult result) { emit editFinished(result); });
  // A stopped worker never runs the edit, so a WriteFailed result is emitted at once, on the
  // caller's thread, keeping one path for failures.
  if (!posted) {
    devices::MouseEditResult stopped;
    stopped.status = devices::MouseEditStatus::WriteFailed;
    stopped.writeResult = 0;
    stopped.reason = "the mouse's worker has stopped";
    emit editFinished(stopped);
  }
}

devices::MouseEditResult MouseEditWriter::apply(devices::CTarvixUSBDevice& model,
                                                const Edit& edit) {
  auto* mouse = dynamic_cast<devices::CTarvixMouseDevice*>(&model);
  if (mouse == nullptr) {
    devices::MouseEditResult wrong;
    wrong.status = devices::MouseEditStatus::NoProfile;
    wrong.reason = "the device is not a mouse";
    return wrong;
  }
  return edit(*mouse);
}

}  // namespace zr::pages

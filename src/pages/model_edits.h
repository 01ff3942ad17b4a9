#pragma once
// ModelEdits: the one way the sections of a device page change their model. One object per
// model, shared by every section of its page (PageContext::edits).
//
// Edits and reads run on the model's worker, in the order they were posted; results come back
// on the GUI thread. Every edit posted counts, and a read remembers the count it was posted
// at: a read posted before the latest edit answers with the state from before that edit. Such
// an answer is never shown (it would undo on screen what the user just did); the read is
// posted again, behind the edits, and its new answer is shown. A read posted after the edits
// (a refresh because another program changed the device) shows what the model holds, edits
// included.
//
//   edits->edit<int>([](Model& m) { return m.applyLighting(); }, this, [this](int r) { ... });
//   edits->read<State>(readState, this, [this](State s) { show(s); });
//   auto drag = edits->stream<int, int>(send, this, done);  drag(value) from the GUI thread
//
// A stream carries the values of one control (a slider being dragged): each value counts as an
// edit at once, but the worker sends only the newest value once the one before has gone
// (DragCoalescer). Results reach done only while context lives.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "pages/device_operations.h"
#include "pages/drag_coalescer.h"

namespace zr::pages {

class ModelEdits : public QObject {
  Q_OBJECT
 public:
  using Model = devices::CTarvixUSBDevice;

  explicit ModelEdits(Model* model, QObject* parent = nullptr) : QObject(parent), model_(model) {}

  Model* model() const { return model_; }
  // How many edits were posted so far (reads posted at an older count are stale).
  std::uint64_t generation() const { return generation_; }

  // Posts op as an edit. done (optional) receives its result on the GUI thread while context
  // lives. False when the worker has stopped.
  template <typename R>
  bool edit(std::function<R(Model&)> op, QObject* context, std::function<void(R)> done = {}) {
    ++generation_;
    if (!done) {
      return model_->run([op = std::move(op)](Model& m) { op(m); });
    }
    return DeviceOperations::query<R>(model_, std::move(op), context, std::move(done));
  }

  // Reads the model; done receives an answer that includes every edit posted before it is
  // shown (a stale answer is read again).
  template <typename R>
  bool read(std::function<R(Model&)> op, QObject* context, std::function<void(R)> done) {
    QPointer<ModelEdits> self(this);
    QPointer<QObject> receiver(context);
    const std::uint64_t postedAt = generation_;
    return DeviceOperations::query<R>(
        model_, op, context, [self, receiver, postedAt, op, done](R value) {
          ModelEdits* edits = self.data();
          QObject* to = receiver.data();
          if (edits == nullptr || to == nullptr) {
            return;
          }
          if (postedAt != edits->generation_) {
            edits->read<R>(op, to, done);  // behind the edits posted since
            return;
          }
          done(std::move(value));
        });
  }

  // Whether an answer read at generation postedAt is still current.
  bool current(std::uint64_t postedAt) const { return postedAt == generation_; }

  // A stream of values for one control. The returned function (GUI thread) counts each value
  // as an edit and hands it to the worker; send runs there for the newest value, and done gets
  // its result on the GUI thread while context lives.
  // With merge, a value folds into the one still waiting instead of replacing it.
  template <typename T, typename R>
  std::function<void(const T&)> stream(std::function<R(Model&, const T&)> send, QObject* context,
                                       std::function<void(R)> done,
                                       typename DragCoalescer<T>::Merge merge = {}) {
    // The tasks the coalescer posts hold it, so it outlives them even if the page goes first.
    auto holder = std::make_shared<std::weak_ptr<DragCoalescer<T>>>();
    Model* model = model_;
    QPointer<QObject> receiver(context);
    auto coalescer = std::make_shared<DragCoalescer<T>>(
        [model, holder](std::function<void()> task) {
          return model->run([task = std::move(task), keep = holder->lock()](Model&) { task(); });
        },
        [model, receiver, send = std::move(send), done = std::move(done)](const T& value) {
          R result = send(*model, value);
          if (done) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [receiver, done, result = std::move(result)] {
                  if (receiver != nullptr) {
                    done(result);
                  }
                },
                Qt::QueuedConnection);
          }
        },
        std::move(merge));
    *holder = coalescer;
    QPointer<ModelEdits> self(this);
    return [self, coalescer](const T& value) {
      if (ModelEdits* edits = self.data()) {
        ++edits->generation_;
      }
      coalescer->submit(value);
    };
  }

 private:
  Model* model_;
  std::uint64_t generation_ = 0;
};

}  // namespace zr::pages

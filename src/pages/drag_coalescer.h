#pragma once
// DragCoalescer: sends a stream of values (a slider being dragged) through a device worker so
// that the device gets the last value, not every step. While one send runs on the worker, new
// values only replace the pending one; when the send ends, the worker takes the newest pending
// value, if any. At most one drain task is queued at a time, so a fast drag never floods the
// worker's queue.
//
// With a merge function a new value is folded into the pending one instead of replacing it
// (strokes of painted keys: a later stroke must not drop an earlier one that has not gone yet).
//
// Plain C++ (no Qt), safe from any thread: submit() from the GUI thread, the sends on the
// worker. The coalescer must outlive the tasks it posted (stop the worker first).

#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace zr::pages {

template <typename T>
class DragCoalescer {
 public:
  using Merge = std::function<void(T& pending, T next)>;

  // post hands a task to the worker (false when it has stopped); send runs there per value;
  // merge (optional) folds a value into the one still pending.
  DragCoalescer(std::function<bool(std::function<void()>)> post, std::function<void(const T&)> send,
                Merge merge = {})
      : post_(std::move(post)), send_(std::move(send)), merge_(std::move(merge)) {}

  void submit(T value) {
    std::unique_lock lock(mutex_);
    if (pending_ && merge_) {
      merge_(*pending_, std::move(value));
    } else {
      pending_ = std::move(value);
    }
    if (draining_) {
      return;
    }
    draining_ = true;
    lock.unlock();
    if (!post_([this] { drain(); })) {
      std::lock_guard again(mutex_);
      draining_ = false;
      pending_.reset();
    }
  }

  // True while a value waits or is being sent.
  bool busy() const {
    std::lock_guard lock(mutex_);
    return draining_;
  }

 private:
  void drain() {
    for (;;) {
      T value;
      {
        std::lock_guard lock(mutex_);
        if (!pending_) {
          draining_ = false;
          return;
        }
        value = std::move(*pending_);
        pending_.reset();
      }
      send_(value);
    }
  }

  std::function<bool(std::function<void()>)> post_;
  std::function<void(const T&)> send_;
  Merge merge_;
  mutable std::mutex mutex_;
  std::optional<T> pending_;
  bool draining_ = false;
};

}  // namespace zr::pages

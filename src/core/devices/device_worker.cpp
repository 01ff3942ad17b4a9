#include "core/devices/device_worker.h"

#include <exception>

#include "core/util/log.h"
#include "core/util/thread_name.h"

namespace zr::devices {

DeviceWorker::DeviceWorker(std::string name, Clock* clock)
    : name_(std::move(name)), clock_(clock != nullptr ? clock : &steadyClock_) {
  clock_->attachWaiter(mutex_, cv_);
  thread_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
}

DeviceWorker::~DeviceWorker() {
  stop();
}

bool DeviceWorker::post(Task task) {
  if (!task) {
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    if (stopping_) {
      return false;
    }
    tasks_.push_back(std::move(task));
  }
  cv_.notify_all();
  return true;
}

bool DeviceWorker::arm(TimerId id, std::chrono::milliseconds delay, Task task) {
  if (!task) {
    return false;
  }
  if (delay.count() < 0) {
    delay = std::chrono::milliseconds(0);
  }
  {
    std::lock_guard lock(mutex_);
    if (stopping_) {
      return false;
    }
    Timer& timer = timers_[id];
    timer.due = clock_->now() + delay;
    timer.sequence = nextSequence_++;
    timer.task = std::move(task);
  }
  cv_.notify_all();
  return true;
}

bool DeviceWorker::cancel(TimerId id) {
  Task dropped;  // destroyed outside the lock
  std::lock_guard lock(mutex_);
  auto it = timers_.find(id);
  if (it == timers_.end()) {
    return false;
  }
  dropped = std::move(it->second.task);
  timers_.erase(it);
  return true;
}

void DeviceWorker::cancelAll() {
  std::map<TimerId, Timer> dropped;
  std::lock_guard lock(mutex_);
  dropped.swap(timers_);
}

bool DeviceWorker::isArmed(TimerId id) const {
  std::lock_guard lock(mutex_);
  return timers_.contains(id);
}

std::optional<DeviceWorker::Clock::TimePoint> DeviceWorker::dueTime(TimerId id) const {
  std::lock_guard lock(mutex_);
  auto it = timers_.find(id);
  if (it == timers_.end()) {
    return std::nullopt;
  }
  return it->second.due;
}

void DeviceWorker::nameThread(std::string threadName) {
  post([threadName = std::move(threadName)] { nameThisThread(threadName); });
}

bool DeviceWorker::waitIdle(std::chrono::milliseconds timeout) {
  if (onWorkerThread()) {
    return false;
  }
  std::future<void> done = submit([] {});
  if (done.wait_for(timeout) != std::future_status::ready) {
    return false;
  }
  try {
    done.get();
  } catch (const std::future_error&) {
    return false;  // dropped because the worker stopped
  }
  return true;
}

bool DeviceWorker::sleepFor(Clock::Duration duration) {
  std::unique_lock lock(mutex_);
  const Clock::TimePoint deadline = clock_->now() + duration;
  // Woken by stopping_ alone (see run()); this also keeps the worker from reading thread_.
  clock_->waitUntil(lock, cv_, std::stop_token(), deadline, [&] { return stopping_; });
  return !stopping_;
}

void DeviceWorker::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  thread_.request_stop();
  cv_.notify_all();
  if (onWorkerThread()) {
    return;
  }
  if (thread_.joinable()) {
    thread_.join();
    clock_->detachWaiter(cv_);
  }
  // Drop what is left outside the lock (tasks may own resources whose release takes locks).
  std::deque<Task> tasks;
  std::map<TimerId, Timer> timers;
  {
    std::lock_guard lock(mutex_);
    tasks.swap(tasks_);
    timers.swap(timers_);
  }
}

bool DeviceWorker::stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

bool DeviceWorker::onWorkerThread() const {
  return std::this_thread::get_id() == thread_.get_id();
}

DeviceWorker::Task DeviceWorker::takeReadyLocked(Clock::TimePoint now, Clock::TimePoint& nextDue) {
  nextDue = Clock::TimePoint::max();
  auto earliest = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (earliest == timers_.end() || it->second.due < earliest->second.due ||
        (it->second.due == earliest->second.due &&
         it->second.sequence < earliest->second.sequence)) {
      earliest = it;
    }
  }
  if (earliest != timers_.end()) {
    if (earliest->second.due <= now) {
      Task task = std::move(earliest->second.task);
      timers_.erase(earliest);
      return task;
    }
    nextDue = earliest->second.due;
  }
  if (!tasks_.empty()) {
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    return task;
  }
  return {};
}

// The waits end on stopping_, which stop() sets under the mutex before it notifies, never on
// the thread's stop token: a wait on a stop token registers a stop callback, and when stop()
// runs that callback while the woken worker destroys it, the worker blocks on a semaphore
// until the callback signals completion. The standard library shipped here can miss that
// wake, which leaves the worker, and the stop() that joins it, hanging.
void DeviceWorker::run(std::stop_token stop) {
  nameThisThread("zr-worker");
  std::unique_lock lock(mutex_);
  while (!stopping_ && !stop.stop_requested()) {
    Clock::TimePoint nextDue;
    Task task = takeReadyLocked(clock_->now(), nextDue);
    if (task) {
      lock.unlock();
      try {
        task();
      } catch (const std::exception& e) {
        log::error("worker " + name_ + ": a task failed: " + e.what());
      } catch (...) {
        log::error("worker " + name_ + ": a task failed");
      }
      task = nullptr;  // released before the lock is taken again
      lock.lock();
      continue;
    }
    // Sleep until the earliest timer is due, or until work, a new timer or stop arrives.
    const std::size_t tasksBefore = tasks_.size();
    const std::uint64_t sequenceBefore = nextSequence_;
    const std::size_t timersBefore = timers_.size();
    clock_->waitUntil(lock, cv_, std::stop_token(), nextDue, [&] {
      return stopping_ || tasks_.size() != tasksBefore || nextSequence_ != sequenceBefore ||
             timers_.size() != timersBefore;
    });
  }
}

}  // namespace zr::devices

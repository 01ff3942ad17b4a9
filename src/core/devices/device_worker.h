#pragma once
// DeviceWorker: the thread on which one device model runs its command sequences and its timed
// duties. Callers hand it work and never wait for device I/O themselves:
//
//   post(task)                 runs task on the worker, in posting order
//   arm(id, delay, task)       runs task once after delay; arming an id that is already armed
//                              replaces that timer (the old task never runs)
//   cancel(id)                 disarms a timer
//   stop()                     ends the thread; queued tasks and armed timers are dropped
//
// A timer is disarmed before its task runs, so a task may arm its own id again (periodic
// duties re-arm themselves this way). Timers that are due run before queued tasks.
//
// The thread sleeps on a condition variable until the next timer is due or work arrives (no
// polling). Time comes from a clock port, so tests can drive the timers with a manual clock.
//
// Every member may be called from any thread. stop() and the destructor must not be called on
// the worker thread itself (stop() then only asks the thread to end).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "core/lighting/clock.h"

namespace zr::devices {

using TimerId = int;

class DeviceWorker {
 public:
  using Task = std::function<void()>;
  using Clock = lighting::Clock;

  // Starts the thread. clock: null uses the steady clock; otherwise it must outlive the worker.
  explicit DeviceWorker(std::string name = "device", Clock* clock = nullptr);
  ~DeviceWorker();
  DeviceWorker(const DeviceWorker&) = delete;
  DeviceWorker& operator=(const DeviceWorker&) = delete;

  // False (task dropped) once the worker is stopping.
  bool post(Task task);
  bool arm(TimerId id, std::chrono::milliseconds delay, Task task);
  // True when the timer was armed.
  bool cancel(TimerId id);
  void cancelAll();
  bool isArmed(TimerId id) const;
  // When an armed timer is due (clock time); nullopt when it is not armed.
  std::optional<Clock::TimePoint> dueTime(TimerId id) const;

  // Runs f on the worker and gives its result through a future. For tests and the command
  // line; an interactive front end must not wait on the future.
  template <typename F>
  auto submit(F&& f) -> std::future<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(f));
    std::future<R> result = task->get_future();
    if (!post([task] { (*task)(); })) {
      // Dropped: the future reports a broken promise.
      task.reset();
    }
    return result;
  }
  // Waits until every task posted before this call has run (not the armed timers). False on
  // time-out or when the worker stopped first. Never call it on the worker itself.
  bool waitIdle(std::chrono::milliseconds timeout);

  // Waits on the worker thread for the given clock time; returns early (false) when stop is
  // requested. For short pauses inside a sequence.
  bool sleepFor(Clock::Duration duration);

  // Gives the thread the name `top -H` shows (cut to 15 bytes); until then it is "zr-worker".
  void nameThread(std::string threadName);

  void stop();
  bool stopping() const;
  bool onWorkerThread() const;
  Clock& clock() const { return *clock_; }
  const std::string& name() const { return name_; }

 private:
  struct Timer {
    Clock::TimePoint due;
    std::uint64_t sequence = 0;
    Task task;
  };

  void run(std::stop_token stop);
  // Picks the next thing to run (lock held); empty when nothing is ready.
  Task takeReadyLocked(Clock::TimePoint now, Clock::TimePoint& nextDue);

  std::string name_;
  lighting::SteadyClock steadyClock_;
  Clock* clock_;
  mutable std::mutex mutex_;
  std::condition_variable_any cv_;
  std::deque<Task> tasks_;
  std::map<TimerId, Timer> timers_;
  std::uint64_t nextSequence_ = 0;
  bool stopping_ = false;
  std::jthread thread_;
};

}  // namespace zr::devices

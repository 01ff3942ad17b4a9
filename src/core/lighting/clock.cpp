/*
 * Two clock implementations behind one waiting call. The steady one waits on real time. The manual
 * one keeps its time in an atomic tick count that advance() moves, then wakes every registered
 * waiter so it reads the time again.
 */
#include "core/lighting/clock.h"

#include <algorithm>

namespace zr::lighting {

void SteadyClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable_any& cv,
                            std::stop_token stop, TimePoint deadline,
                            const std::function<bool()>& wake) {
  // The max() deadline means no deadline, so the wait ends only on wake() or stop.
  if (deadline == TimePoint::max()) {
    cv.wait(lock, stop, wake);
  } else {
    cv.wait_until(lock, stop, deadline, wake);
  }
}

ManualClock::ManualClock(TimePoint start) : now_(start.time_since_epoch().count()) {}

Clock::TimePoint ManualClock::now() const {
  return TimePoint(Duration(now_.load()));
}

void ManualClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable_any& cv,
                            std::stop_token stop, TimePoint deadline,
                            const std::function<bool()>& wake) {
  // Real time plays no part here: the deadline is only re-checked when the condition variable is
  // notified, so a waiter that is not attached sleeps until wake() or stop.
  cv.wait(lock, stop, [&] { return wake() || now() >= deadline; });
}

void ManualClock::attachWaiter(std::mutex& mutex, std::condition_variable_any& cv) {
  std::lock_guard guard(waitersMutex_);
  waiters_.push_back(Waiter{&mutex, &cv});
}

void ManualClock::detachWaiter(std::condition_variable_any& cv) {
  std::lock_guard guard(waitersMutex_);
  // Removes every entry that carries this condition variable.
  std::erase_if(waiters_, [&](const Waiter& w) { return w.cv == &cv; });
}

void ManualClock::advance(Duration by) {
  // The time moves before any waiter is woken, so a woken waiter already sees the new time.
  now_.fetch_add(by.count());
  // Each waiter's mutex is taken while waitersMutex_ is held, which is why waiters must detach
  // without holding their own mutex.
  std::lock_guard guard(waitersMutex_);
  for (const Waiter& w : waiters_) {
    // Taking the waiter's mutex orders this wake after its last look at the time.
    { std::lock_guard waiterGuard(*w.mutex); }
    w.cv->notify_all();
  }
}

}  // namespace zr::lighting

#pragma once
// The clock port of the lighting scheduler: the current time and a wait on a condition variable
// that ends at a deadline of this clock. The steady clock serves the program; tests use the
// manual clock, whose time only moves when they advance it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <vector>

namespace zr::lighting {

class Clock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::steady_clock::duration;

  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;

  // Waits on `cv` (its mutex held through `lock`) until `wake()` holds, `stop` is requested or
  // this clock reaches `deadline` (TimePoint::max() waits without a deadline).
  virtual void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable_any& cv,
                         std::stop_token stop, TimePoint deadline,
                         const std::function<bool()>& wake) = 0;

  // A waiter announces its mutex and condition variable before it first waits and withdraws
  // them after its last wait (not while holding the mutex), so a clock whose time moves by other
  // means can wake it.
  virtual void attachWaiter(std::mutex& /*mutex*/, std::condition_variable_any& /*cv*/) {}
  virtual void detachWaiter(std::condition_variable_any& /*cv*/) {}
};

class SteadyClock final : public Clock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
  void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable_any& cv,
                 std::stop_token stop, TimePoint deadline,
                 const std::function<bool()>& wake) override;
};

// Time stands still until advance() moves it; every attached waiter is then woken to look at
// its deadline again.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(TimePoint start = TimePoint{} + std::chrono::hours(1));

  TimePoint now() const override;
  void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable_any& cv,
                 std::stop_token stop, TimePoint deadline,
                 const std::function<bool()>& wake) override;
  void attachWaiter(std::mutex& mutex, std::condition_variable_any& cv) override;
  void detachWaiter(std::condition_variable_any& cv) override;

  void advance(Duration by);

 private:
  struct Waiter {
    std::mutex* mutex;
    std::condition_variable_any* cv;
  };
  std::atomic<Duration::rep> now_;
  std::mutex waitersMutex_;
  std::vector<Waiter> waiters_;
};

}  // namespace zr::lighting

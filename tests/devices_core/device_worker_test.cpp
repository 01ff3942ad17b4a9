/*
 * Exercises DeviceWorker with a manual clock: posted tasks and timers run on the worker, timers
 * become due only when the test moves the clock, and waitIdle lets the test read results after
 * each step. Timers are keyed by an integer id; arming an armed id replaces it, a timer may re-arm
 * itself, and stop drops pending work, refuses new work and cuts a sleep short. The last test uses
 * a worker built without a clock.
 */
#include "core/devices/device_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "core/lighting/clock.h"

namespace zr::devices {
namespace {

using namespace std::chrono_literals;

class WorkerTest : public ::testing::Test {
 protected:
  // The mutex guards ran_, written by callbacks on the worker and read by the test.
  void record(int value) {
    std::lock_guard lock(mutex_);
    ran_.push_back(value);
  }
  std::vector<int> ran() {
    std::lock_guard lock(mutex_);
    return ran_;
  }
  // Moves the clock and lets the worker run what became due (due timers run before a task
  // posted afterwards).
  void advance(std::chrono::milliseconds by) {
    clock_.advance(by);
    ASSERT_TRUE(worker_.waitIdle(5s));
  }

  lighting::ManualClock clock_;
  // Declared after clock_, so the clock exists when the worker is built and is destroyed only
  // after it.
  DeviceWorker worker_{"test", &clock_};
  std::mutex mutex_;
  std::vector<int> ran_;
};

TEST_F(WorkerTest, TasksRunInPostingOrder) {
  for (int i = 0; i < 5; ++i) {
    worker_.post([this, i] { record(i); });
  }
  ASSERT_TRUE(worker_.waitIdle(5s));
  EXPECT_EQ(ran(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(WorkerTest, TimersRunWhenDueInDueOrder) {
  // Armed out of due order: due at 30, 10 and 20 ms, so they run as 2, 3, 1; at 9 ms nothing is
  // due, and at 9 + 11 = 20 ms timers 2 and 3 are.
  worker_.arm(1, 30ms, [this] { record(1); });
  worker_.arm(2, 10ms, [this] { record(2); });
  worker_.arm(3, 20ms, [this] { record(3); });
  advance(9ms);
  EXPECT_TRUE(ran().empty());
  advance(11ms);
  EXPECT_EQ(ran(), (std::vector<int>{2, 3}));
  EXPECT_TRUE(worker_.isArmed(1));
  EXPECT_FALSE(worker_.isArmed(2));
  advance(10ms);
  EXPECT_EQ(ran(), (std::vector<int>{2, 3, 1}));
}

TEST_F(WorkerTest, ArmingAnArmedIdReplacesItAndCancelDisarms) {
  worker_.arm(7, 10ms, [this] { record(1); });
  // Re-arming id 7 replaces its 10 ms timer with a 50 ms one, so nothing runs at 20 ms and only
  // record(2) runs at 50 ms.
  worker_.arm(7, 50ms, [this] { record(2); });
  worker_.arm(8, 10ms, [this] { record(3); });
  EXPECT_TRUE(worker_.cancel(8));
  EXPECT_FALSE(worker_.cancel(8));
  advance(20ms);
  EXPECT_TRUE(ran().empty());
  advance(30ms);
  EXPECT_EQ(ran(), (std::vector<int>{2}));
}

TEST_F(WorkerTest, ATimerMayReArmItself) {
  std::function<void()> tick;
  std::atomic<int> count{0};
  tick = [&] {
    // The callback fires at 10, 20 and 30 ms; on the third call count reaches 3, it does not
    // re-arm, and the last two advances do nothing.
    if (++count < 3) {
      worker_.arm(5, 10ms, tick);
    }
  };
  worker_.arm(5, 10ms, tick);
  for (int i = 0; i < 5; ++i) {
    advance(10ms);
  }
  EXPECT_EQ(count.load(), 3);
  EXPECT_FALSE(worker_.isArmed(5));
}

TEST_F(WorkerTest, StopDropsPendingWorkAndRefusesNewWork) {
  worker_.arm(1, 10ms, [this] { record(1); });
  worker_.stop();
  EXPECT_FALSE(worker_.post([this] { record(2); }));
  EXPECT_FALSE(worker_.arm(2, 0ms, [this] { record(3); }));
  // After stop, waitIdle reports false instead of success.
  EXPECT_FALSE(worker_.waitIdle(100ms));
  EXPECT_TRUE(ran().empty());
}

TEST_F(WorkerTest, SleepEndsEarlyOnStop) {
  std::promise<void> started;
  std::promise<bool> slept;
  worker_.post([&] {
    started.set_value();
    // The manual clock never reaches the hour: only the stop ends this sleep.
    slept.set_value(worker_.sleepFor(std::chrono::hours(1)));
  });
  // Waiting for the task to start ensures stop interrupts the sleep rather than dropping a
  // still-queued task.
  ASSERT_EQ(started.get_future().wait_for(5s), std::future_status::ready);
  worker_.stop();
  auto result = slept.get_future();
  ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
  // sleepFor returns false when the stop, not the clock, ended it.
  EXPECT_FALSE(result.get());
}

TEST(WorkerSteadyClock, SubmitGivesTheResultAndTimersFire) {
  DeviceWorker worker;
  // submit hands back a future holding the task's return value.
  EXPECT_EQ(worker.submit([] { return 41 + 1; }).get(), 42);
  std::promise<void> fired;
  worker.arm(1, 5ms, [&] { fired.set_value(); });
  EXPECT_EQ(fired.get_future().wait_for(5s), std::future_status::ready);
}

}  // namespace
}  // namespace zr::devices

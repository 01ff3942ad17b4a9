#include "pages/drag_coalescer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/devices/device_worker.h"

namespace zr::pages {
namespace {

using namespace std::chrono_literals;

// A drag of 500 steps against a device that takes 2 ms per write: the device sees far fewer
// writes, in the order dragged, and the last one is the value the drag ended on.
TEST(DragCoalescer, SendsTheLastValueAndSkipsStepsWhileTheDeviceIsBusy) {
  devices::DeviceWorker worker("drag");
  std::mutex mutex;
  std::vector<int> sent;
  DragCoalescer<int> coalescer(
      [&](std::function<void()> task) { return worker.post(std::move(task)); },
      [&](const int& value) {
        std::this_thread::sleep_for(2ms);
        std::lock_guard lock(mutex);
        sent.push_back(value);
      });
  for (int v = 1; v <= 500; ++v) {
    coalescer.submit(v);
    if (v % 50 == 0) {
      std::this_thread::sleep_for(1ms);
    }
  }
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (coalescer.busy() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_FALSE(coalescer.busy());
  ASSERT_TRUE(worker.waitIdle(1s));
  std::lock_guard lock(mutex);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), 500);
  EXPECT_LT(sent.size(), 100u);
  for (std::size_t i = 1; i < sent.size(); ++i) {
    EXPECT_LT(sent[i - 1], sent[i]);
  }
}

TEST(DragCoalescer, AStoppedWorkerDropsTheValueAndLeavesTheCoalescerIdle) {
  devices::DeviceWorker worker("stopped");
  worker.stop();
  std::atomic<int> sends{0};
  DragCoalescer<int> coalescer(
      [&](std::function<void()> task) { return worker.post(std::move(task)); },
      [&](const int&) { ++sends; });
  coalescer.submit(1);
  EXPECT_FALSE(coalescer.busy());
  coalescer.submit(2);  // not stuck "draining" after the dropped task
  EXPECT_FALSE(coalescer.busy());
  EXPECT_EQ(sends.load(), 0);
}

// With a merge function, values that arrive while a send runs are folded together: nothing
// submitted is lost, and they go out as one send after the running one.
TEST(DragCoalescer, MergedValuesWaitTogetherAndNoneIsLost) {
  devices::DeviceWorker worker("merge");
  std::mutex mutex;
  std::condition_variable changed;
  bool firstStarted = false;
  bool release = false;
  std::vector<std::vector<int>> sent;
  DragCoalescer<std::vector<int>> coalescer(
      [&](std::function<void()> task) { return worker.post(std::move(task)); },
      [&](const std::vector<int>& value) {
        std::unique_lock lock(mutex);
        sent.push_back(value);
        firstStarted = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });  // the first send holds the worker
      },
      [](std::vector<int>& pending, std::vector<int> next) {
        pending.insert(pending.end(), next.begin(), next.end());
      });
  coalescer.submit({1});
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return firstStarted; }));
  }
  coalescer.submit({2});
  coalescer.submit({3, 4});
  {
    std::lock_guard lock(mutex);
    release = true;
    changed.notify_all();
  }
  ASSERT_TRUE(worker.waitIdle(5s));
  EXPECT_FALSE(coalescer.busy());
  std::lock_guard lock(mutex);
  EXPECT_EQ(sent, (std::vector<std::vector<int>>{{1}, {2, 3, 4}}));
}

}  // namespace
}  // namespace zr::pages

#include "platform/linux/udev_arrival_monitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

namespace zr::platform {
namespace {

using namespace std::chrono_literals;

// The netlink monitor opens whether or not a udev daemon runs; without one no announcement
// comes, so these cases check the waits and their ends, not the announcements themselves
// (the device manager's use of them is tested with a scripted monitor).
TEST(UdevArrivalMonitor, WaitsEndOnTimeoutAndOnInterrupt) {
  std::string why;
  auto monitor = UdevArrivalMonitor::create(&why);
  ASSERT_NE(monitor, nullptr) << why;

  EXPECT_FALSE(monitor->waitForEvent(10ms));

  // An interrupt before the wait is kept for it.
  monitor->interrupt();
  EXPECT_FALSE(monitor->waitForEvent(std::chrono::milliseconds::max()));

  // An interrupt from another thread ends an endless wait.
  auto waiting = std::async(
      std::launch::async, [&] { return monitor->waitForEvent(std::chrono::milliseconds::max()); });
  monitor->interrupt();
  ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
  EXPECT_FALSE(waiting.get());
}

}  // namespace
}  // namespace zr::platform

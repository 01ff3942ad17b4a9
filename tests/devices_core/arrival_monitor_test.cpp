#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core/hid/arrival_monitor.h"
#include "devices_core/device_fixture.h"

namespace zr::devices::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kKeyboardAux = 1;  // slot of the keyboard's auxiliary interface

// Announcements the test gives by hand, with a count of the endless (idle) waits.
class ScriptedMonitor final : public hid::ArrivalMonitor {
 public:
  bool waitForEvent(std::chrono::milliseconds timeout) override {
    std::unique_lock lock(mutex_);
    if (timeout == std::chrono::milliseconds::max()) {
      ++idleWaits_;
      cv_.notify_all();
    }
    auto ready = [&] { return pending_ > 0 || interrupted_; };
    if (timeout == std::chrono::milliseconds::max()) {
      cv_.wait(lock, ready);
    } else {
      cv_.wait_for(lock, timeout, ready);
    }
    const bool announced = pending_ > 0;
    pending_ = 0;
    interrupted_ = false;
    return announced;
  }
  void interrupt() override {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
    cv_.notify_all();
  }
  void announce() {
    std::lock_guard lock(mutex_);
    ++pending_;
    cv_.notify_all();
  }
  // Waits until the watch thread has gone idle `count` times in all.
  bool waitIdle(int count) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, 5s, [&] { return idleWaits_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int pending_ = 0;
  bool interrupted_ = false;
  int idleWaits_ = 0;
};

class AnnouncedManagerTest : public ManagerFixture {
 protected:
  void adjustOptions(DeviceManagerOptions& options) override {
    options.arrivals = &monitor_;
    options.settleTime = 50ms;
  }
  ScriptedMonitor monitor_;
};

// With announcements the manager scans when told and otherwise sleeps: a keyboard plugged in
// unannounced stays unseen while the watch thread is idle, and is bound once announced; its
// removal is seen after the removal's announcement.
TEST_F(AnnouncedManagerTest, ScansFollowTheAnnouncements) {
  startAndWaitFirstScan();
  ASSERT_TRUE(monitor_.waitIdle(1));
  sim::SimDevice& device = transport_.addDevice(sim::SimProduct::Keyboard);
  const int type = static_cast<int>(hid::DeviceType::KeyboardCable);
  std::this_thread::sleep_for(100ms);  // ten scan intervals of the polling manager
  EXPECT_TRUE(arrivalsAndRemovals().empty());

  monitor_.announce();
  ASSERT_TRUE(observer_.waitFor({"arrived", kKeyboardAux, type, ""}));
  ASSERT_TRUE(monitor_.waitIdle(2));  // settled and asleep again

  device.unplug();
  monitor_.announce();
  EXPECT_TRUE(observer_.waitFor({"removed", kKeyboardAux, type, ""}));
}

}  // namespace
}  // namespace zr::devices::testing

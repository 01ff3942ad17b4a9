#pragma once
// Shared pieces of the device tests: a model that does what the product models do in their
// duties (through the real command link), an observer that records events and lets a test wait
// for them, and a device manager running over the simulator with short timings.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/devices/device_manager.h"
#include "core/devices/usb_device.h"
#include "sim/sim_product_list.h"
#include "sim/sim_transport.h"

namespace zr::devices::testing {

using namespace std::chrono_literals;

// Generous bound for anything the tests wait for; never reached when things work.
inline constexpr std::chrono::milliseconds kWait{5000};

// A model whose duties talk to the device like the product models: start-up reads the device
// information, the read-back reads a settings block, the power status reads the status bytes.
class ProbeModel : public CTarvixUSBDevice {
 public:
  using CTarvixUSBDevice::CTarvixUSBDevice;
  ~ProbeModel() override { shutdown(); }

  int32_t onAttached() override {
    std::array<uint8_t, protocol::kDeviceInfoSize> info{};
    int32_t result = commandLink().readDeviceInfo(info);
    if (result == protocol::kResultOk) {
      std::array<uint8_t, 26> block{};
      result = commandLink().readBlock(block, 0);
    }
    if (result != protocol::kResultOk) {
      reportFailure("attach read", result);
    }
    ++attaches;
    return result;
  }
  int32_t onSyncRequest() override {
    if (takeProfileReloadRequest()) {
      ++profileReloads;
    }
    std::array<uint8_t, 26> block{};
    const int32_t result = commandLink().readBlock(block, 0);
    ++readBacks;
    if (result == protocol::kResultOk) {
      reportRefresh(RefreshKind::SettingsReadBack);
    }
    return result;
  }
  int32_t readPowerStatus() override {
    std::array<uint8_t, kPowerStatusSize> status{};
    const int32_t result = commandLink().readStatus(status, 0);
    ++powerReads;
    if (result == protocol::kResultOk) {
      reportPowerStatus(status);
    }
    return result;
  }
  // Keyboard and mouse rule: through the receiver, whether the device answers; else 0.
  int32_t isLinkUp() override {
    if (commandLink().receiverMode() && commandLink().opened()) {
      return commandLink().queryLink() ? 1 : 0;
    }
    return 0;
  }
  void setActiveHardwareProfile(int32_t profile) override { hardwareProfile = profile; }
  void startReactiveResponse() override { ++reactiveStarts; }
  void handleDeviceSyncReport(uint16_t code) override { lastDeviceReport = code; }

  // Exposed for the tests.
  using CTarvixUSBDevice::reportFailure;

  std::atomic<int> attaches{0};
  std::atomic<int> readBacks{0};
  std::atomic<int> profileReloads{0};
  std::atomic<int> powerReads{0};
  std::atomic<int> reactiveStarts{0};
  std::atomic<int> hardwareProfile{-1};
  std::atomic<int> lastDeviceReport{0};
};

struct Event {
  std::string what;  // "arrived", "removed", "first-scan", "entry", "link", "sync", "power",
                     // "refresh", "failed", "created"
  int index = -1;    // slot index, or the model's page index
  int value = 0;     // entry shown, link state, sync code, refresh kind, result code
  std::string kind;  // model kind name
  bool operator==(const Event&) const = default;
};

inline void PrintTo(const Event& e, std::ostream* os) {
  *os << "{" << e.what << " " << e.index << " " << e.value << " " << e.kind << "}";
}

class RecordingObserver : public DeviceObserver {
 public:
  void onDeviceArrived(int slotIndex, const hid::DeviceSlot& slot) override {
    add({"arrived", slotIndex, slot.deviceType, ""});
  }
  void onDeviceRemoved(int slotIndex, const hid::DeviceSlot& slot) override {
    add({"removed", slotIndex, slot.deviceType, ""});
  }
  void onFirstScanDone() override { add({"first-scan", -1, 0, ""}); }
  void onModelCreated(CTarvixUSBDevice& model) override {
    add({"created", model.pageIndex(), 0, model.kindName()});
  }
  void onEntryVisibility(CTarvixUSBDevice& model, bool shown) override {
    add({"entry", model.pageIndex(), shown ? 1 : 0, model.kindName()});
  }
  void onLinkState(CTarvixUSBDevice& model, int pageIndex, int state) override {
    add({"link", pageIndex, state, model.kindName()});
  }
  void onSyncCode(CTarvixUSBDevice& model, uint16_t code) override {
    add({"sync", model.pageIndex(), code, model.kindName()});
  }
  void onPowerStatus(CTarvixUSBDevice& model, std::span<const uint8_t> /*status*/) override {
    add({"power", model.pageIndex(), 0, model.kindName()});
  }
  void onModelRefreshed(CTarvixUSBDevice& model, RefreshKind kind) override {
    add({"refresh", model.pageIndex(), static_cast<int>(kind), model.kindName()});
  }
  void onOperationFailed(CTarvixUSBDevice* model, std::string_view /*operation*/, int32_t result,
                         std::string_view /*reason*/) override {
    add({"failed", model != nullptr ? model->pageIndex() : -1, result,
         model != nullptr ? model->kindName() : ""});
  }

  std::vector<Event> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<Event> eventsOf(const std::string& what) const {
    std::vector<Event> out;
    for (const Event& e : events()) {
      if (e.what == what) {
        out.push_back(e);
      }
    }
    return out;
  }
  std::size_t count(const Event& e) const {
    const auto all = events();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), e));
  }
  // Waits until pred(events) holds; false after the time-out.
  bool waitUntil(const std::function<bool(const std::vector<Event>&)>& pred,
                 std::chrono::milliseconds timeout = kWait) const {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return pred(events_); });
  }
  // Waits until at least n events equal to e were recorded.
  bool waitFor(const Event& e, std::size_t n = 1, std::chrono::milliseconds timeout = kWait) const {
    return waitUntil(
        [&](const std::vector<Event>& all) {
          return static_cast<std::size_t>(std::count(all.begin(), all.end(), e)) >= n;
        },
        timeout);
  }
  void clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }

 private:
  void add(Event e) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(e));
    }
    cv_.notify_all();
  }
  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  std::vector<Event> events_;
};

// Short timings so that every duty runs within a few tens of milliseconds.
inline DutyTimings shortTimings() {
  DutyTimings t;
  t.startup = 20ms;
  t.startupRetry = 40ms;
  t.powerFirst = 10ms;
  t.powerPeriod = 200ms;
  t.linkCheckFirst = 30ms;
  t.linkCheckPeriod = 40ms;
  t.syncFast = 5ms;
  t.syncSlow = 30ms;
  t.linkQueryPause = 5ms;
  return t;
}

inline hid::DeviceTable simTable() {
  std::vector<std::string> messages;
  hid::DeviceTable table = hid::DeviceTable::fromExtensionText(sim::extensionText(), messages);
  EXPECT_TRUE(messages.empty());
  return table;
}

// Page indices of the built-in page rows.
inline constexpr int kMousePage = 0;
inline constexpr int kKeyboardPage = 1;
inline constexpr int kPadPage = 2;
inline constexpr int kHeadsetPage = 3;

class ManagerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceManagerOptions options;
    options.scanInterval = 10ms;
    options.duties = shortTimings();
    options.linkTimeouts = protocol::LinkTimeouts{200, 200, 200, 200};
    adjustOptions(options);
    manager_ = std::make_unique<DeviceManager>(transport_, simTable(), &observer_, options);
    for (DeviceKind kind : kAllDeviceKinds) {
      manager_->registerModelFactory(kind, [](hid::HidTransport& t, lighting::Clock* c) {
        return std::make_unique<ProbeModel>(t, c);
      });
    }
  }
  void TearDown() override { manager_->stop(); }
  // Lets a test change the manager's options before the manager is made.
  virtual void adjustOptions(DeviceManagerOptions& /*options*/) {}

  void startAndWaitFirstScan() {
    manager_->start();
    ASSERT_TRUE(manager_->waitFirstScan(kWait));
  }
  ProbeModel& model(DeviceKind kind) {
    auto* m = dynamic_cast<ProbeModel*>(manager_->modelForKind(kind));
    EXPECT_NE(m, nullptr) << folderName(kind);
    return *m;
  }
  // Events of one type, in order.
  std::vector<Event> arrivalsAndRemovals() const {
    std::vector<Event> out;
    for (const Event& e : observer_.events()) {
      if (e.what == "arrived" || e.what == "removed") {
        out.push_back(e);
      }
    }
    return out;
  }
  // Waits until pred() holds, checking after each event and at least every 20 ms.
  bool eventually(const std::function<bool()>& pred) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (std::chrono::steady_clock::now() < deadline) {
      if (pred()) {
        return true;
      }
      observer_.waitUntil([](const std::vector<Event>&) { return false; }, 20ms);
    }
    return pred();
  }

  sim::SimTransport transport_;
  RecordingObserver observer_;
  std::unique_ptr<DeviceManager> manager_;
};

}  // namespace zr::devices::testing

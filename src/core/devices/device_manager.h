#pragma once
// DeviceManager: device presence and the device side of arrivals and removals.
//
// It owns the run-time slot list (one slot per interface row of the device table) and the
// device models (one per product kind, created once and kept for the whole run). A watch
// thread scans the HID nodes every 100 ms:
//   1. while a slot is free: enumerate, and for every path run the two-stage match
//      (protocol/interface_binding.h); a path already bound is never bound again, so a second
//      identical product finds no free slot. The arrivals of one scan are then handled in the
//      order of the listing, except that within one node (one USB interface) the command
//      interface comes before the auxiliary interface;
//   2. every bound slot whose node is gone, or whose node now belongs to another HID instance
//      (a fast re-plug), is released and its removal handled, in slot order;
//   3. after the first scan, onFirstScanDone.
//
// Arrival (for slot i): onDeviceArrived; the model of the product (created from the kind's
// registered factory when there is none yet); then for a command interface either the switch
// between cable and receiver (a cable slot whose receiver partner is in use), nothing (a
// receiver slot whose cable partner is in use), or: open the command interface if the model's
// link is not open, show its entry (not for a receiver: the start-up shows it once the device
// behind the receiver answers) and arm its start-up duty. For an auxiliary interface the model
// opens it and starts its listener (reopening an open one).
//
// Removal (slot i): onDeviceRemoved; a lost command interface whose partner is not in use
// closes the model's command link, cancels its duties and hides its entry; a lost cable slot
// whose receiver is in use switches the model to the receiver; a lost auxiliary interface
// stops its listener and closes it.
//
// The watch thread never waits for a slow device: opening a command interface and the switch
// do short I/O (opens; an exchange in progress is released first), everything else (start-up
// reads, link queries, power status) runs on the model's worker.
//
// Lifetime: start() once; after stop() the models are shut down and the manager is finished.
//
// Thread safety: start/stop/registerModelFactory from one controlling thread; the queries
// (slots, models, modelForKind, firstScanDone) from any thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/devices/device_observer.h"
#include "core/devices/usb_device.h"
#include "core/hid/arrival_monitor.h"
#include "core/hid/device_table.h"
#include "core/hid/hid_device.h"
#include "core/hid/hid_transport.h"
#include "core/lighting/clock.h"
#include "core/protocol/command_link.h"

namespace zr::devices {

// Creates the model of one product kind. The manager configures it afterwards (kind name,
// page values, bound slot, observer, timings).
using ModelFactory =
    std::function<std::unique_ptr<CTarvixUSBDevice>(hid::HidTransport&, lighting::Clock*)>;

struct DeviceManagerOptions {
  std::chrono::milliseconds scanInterval{100};
  // When set (it must outlive the manager), the watch thread scans after the monitor's
  // announcements instead of every scanInterval: after the first scan it sleeps until one
  // comes, then scans every scanInterval for settleTime (a node may still be getting its
  // permissions, a product brings several nodes one after the other) and sleeps again.
  hid::ArrivalMonitor* arrivals = nullptr;
  std::chrono::milliseconds settleTime{1000};
  DutyTimings duties;                                  // given to every model
  std::optional<protocol::LinkTimeouts> linkTimeouts;  // given to every model's command link
  lighting::Clock* clock = nullptr;  // the models' worker clock; null: the steady clock
};

class DeviceManager {
 public:
  // observer may be null; it must outlive the manager.
  DeviceManager(hid::HidTransport& transport, hid::DeviceTable table, DeviceObserver* observer,
                DeviceManagerOptions options = {});
  ~DeviceManager();
  DeviceManager(const DeviceManager&) = delete;
  DeviceManager& operator=(const DeviceManager&) = delete;

  // The factory of one product kind. Register before start().
  void registerModelFactory(DeviceKind kind, ModelFactory factory);

  // Creates the mouse and keyboard models (their pages exist from the start) and starts the
  // watch thread.
  void start();
  // Stops the watch thread, then every model (listeners, worker, links). Idempotent.
  void stop();
  bool running() const;

  // One scan on the caller's thread (for a caller without the watch thread, e.g. a one-shot
  // command). Never runs at the same time as a scan of the watch thread.
  void scanOnce();

  // Waits until the first scan is done; false on time-out.
  bool waitFirstScan(std::chrono::milliseconds timeout) const;
  bool firstScanDone() const;

  std::vector<hid::DeviceSlot> slots() const;
  // Models in creation order; the pointers stay valid until the manager is destroyed.
  std::vector<CTarvixUSBDevice*> models() const;
  // The first model of a kind, or null.
  CTarvixUSBDevice* modelForKind(DeviceKind kind) const;
  const hid::DeviceTable& table() const { return table_; }

 private:
  void watch(std::stop_token stop);
  void scan();
  void handleArrival(int index);
  void handleRemoval(int index, const hid::DeviceSlot& lost);
  void openCommandInterface(CTarvixUSBDevice& model, int index);
  void switchConnection(CTarvixUSBDevice& model, int cableIndex);
  void auxiliaryArrival(int index);
  void auxiliaryLoss(int index);

  // In use, and its arrival already handled.
  bool slotInUse(int index) const;
  // The model bound to the product of slot index, or null.
  CTarvixUSBDevice* modelForSlot(int index) const;
  // Creates the model of the page row that interface row `row` resolves to; null when there
  // is no page row or no factory for its kind.
  CTarvixUSBDevice* createModel(int row);
  void reportFailure(CTarvixUSBDevice* model, std::string_view operation, int32_t result,
                     std::string_view reason);

  hid::HidTransport& transport_;
  const hid::DeviceTable table_;
  DeviceObserver* const observer_;
  const DeviceManagerOptions options_;

  std::map<DeviceKind, ModelFactory> factories_;

  // Slots: written only under slotsMutex_ by the scanning thread, which also reads them
  // without the lock; other threads read them under the lock.
  mutable std::mutex slotsMutex_;
  std::vector<hid::DeviceSlot> slots_;

  mutable std::mutex modelsMutex_;
  std::vector<std::unique_ptr<CTarvixUSBDevice>> models_;

  std::mutex scanMutex_;  // one scan at a time
  hid::HidDevice probe_;
  bool enumerationFailed_ = false;
  std::vector<int> pendingArrivals_;  // bound in this scan, arrival not yet handled

  mutable std::mutex stateMutex_;
  mutable std::condition_variable_any stateCv_;
  bool firstScanDone_ = false;
  bool stopped_ = false;
  std::jthread thread_;
};

}  // namespace zr::devices

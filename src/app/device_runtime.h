#pragma once
// DeviceRuntime: the core the window is a view of — the HID transport (hidraw, or the
// simulator in demo mode), the device table, the lighting scheduler and driver, and the device
// manager with the four product models. The window owns one; tests build one on simulated
// devices.
//
// Events: the manager reports to the lighting driver, which passes every event on to the
// observer given here (the window's event bridge).
//
// The device manager's header is kept out of this one: it declares a member named like a Qt
// keyword, and this header is included by Qt code.
//
// Threads: construct, start and stop on one thread (the GUI thread). stop() ends the device
// manager (watch thread, workers, listeners), then the lighting; it is bounded because every
// blocking call of the core is.

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/devices/lighting_driver.h"
#include "core/hid/arrival_monitor.h"
#include "core/hid/device_table.h"
#include "core/hid/hid_transport.h"
#include "core/lighting/clock.h"
#include "core/lighting/lighting_scheduler.h"
#include "core/protocol/command_link.h"
#include "sim/sim_transport.h"

namespace zr::devices {
class DeviceManager;
}  // namespace zr::devices

namespace zr::audio {
class HeadsetAudio;
}  // namespace zr::audio

namespace zr::app {

struct RuntimeOptions {
  // Simulated products (demo mode); nullopt: the machine's hidraw devices.
  std::optional<sim::SimSpec> simulate;
  // Where the simulated products keep their memory between runs (shared with zrctl
  // --simulate); nullopt: they start from their own memory every time (tests).
  std::optional<std::filesystem::path> simulatorMemory;
  std::chrono::milliseconds scanInterval{100};
  // Where udev's control socket and /proc are looked for, to decide between waiting for udev's
  // announcements and scanning every scanInterval (tests give a scratch tree).
  std::filesystem::path systemRoot{"/"};
  // Link time-outs of every model (tests shorten them); nullopt: the devices' own.
  std::optional<protocol::LinkTimeouts> linkTimeouts;
};

class DeviceRuntime {
 public:
  // observer receives every device event (on core threads); it must outlive the runtime.
  DeviceRuntime(RuntimeOptions options, devices::DeviceObserver* observer);
  ~DeviceRuntime();
  DeviceRuntime(const DeviceRuntime&) = delete;
  DeviceRuntime& operator=(const DeviceRuntime&) = delete;

  void start();
  void stop();

  devices::DeviceManager& manager() { return *manager_; }
  devices::LightingDriver& lighting() { return *driver_; }
  const hid::DeviceTable& table() const { return table_; }
  // The simulator in demo mode, else null.
  sim::SimTransport* simulator() { return simulator_; }
  // udev's hidraw announcements the watch thread sleeps on; null for the simulator and where no
  // udev runs (the watch thread then scans every scanInterval).
  hid::ArrivalMonitor* arrivals() { return arrivals_.get(); }
  // Problems found in the device table's extension file (for a one-time notice).
  const std::vector<std::string>& tableMessages() const { return tableMessages_; }
  // The audio operations of a headset model (made on first use, on the GUI thread): its own
  // sound card through ALSA, or the simulator's card in demo mode, with the equaliser shaped on
  // the host through PipeWire where a server runs. Null for other models.
  audio::HeadsetAudio* headsetAudio(devices::CTarvixUSBDevice* model);

 private:
  std::unique_ptr<hid::HidTransport> transport_;
  sim::SimTransport* simulator_ = nullptr;
  hid::DeviceTable table_;
  std::vector<std::string> tableMessages_;
  // Before the manager, which waits on it: destroyed after it.
  std::unique_ptr<hid::ArrivalMonitor> arrivals_;
  lighting::SteadyClock clock_;
  std::unique_ptr<lighting::LightingScheduler> scheduler_;
  std::unique_ptr<devices::LightingDriver> driver_;
  std::unique_ptr<devices::DeviceManager> manager_;
  // After the manager: destroyed first, while the models they refer to still exist.
  std::map<devices::CTarvixUSBDevice*, std::unique_ptr<audio::HeadsetAudio>> headsetAudio_;
  bool stopped_ = false;
};

}  // namespace zr::app

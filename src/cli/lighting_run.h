#pragma once
// LightingRun: what the zrctl commands that run lighting for a while (music, sync) share — the
// device session's transport watched by a device manager with the product models, the lighting
// scheduler on its own thread and the lighting driver between them, so that every attached
// device runs its lighting as in the program. Also the --for SECONDS option and a wait that
// ends early on Ctrl-C.
//
//   InterruptWait interrupts;             // before any thread starts
//   auto run = LightingRun::start(call, "sync", exit);
//   if (!run) return exit;
//   auto models = run->attachedModels();  // registered with the lighting, in page order

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "cli/run_time.h"
#include "core/devices/device_manager.h"
#include "core/devices/lighting_driver.h"
#include "core/lighting/clock.h"
#include "core/lighting/lighting_scheduler.h"

namespace zr::cli {

class LightingRun : private devices::DeviceObserver {
 public:
  // Opens the session, starts the scheduler and the device manager and waits for its first
  // scan. On failure writes "<command>: reason" to call.err, sets exitCode and returns null.
  static std::unique_ptr<LightingRun> start(Invocation& call, std::string_view command,
                                            int& exitCode);
  // Stops the device manager (models, workers), then the driver, then the scheduler.
  ~LightingRun() override;
  LightingRun(const LightingRun&) = delete;
  LightingRun& operator=(const LightingRun&) = delete;

  // The models whose command link is open, once each has its lighting registered and has
  // finished its start-up (waiting up to `timeout`), in page order; models not started by then
  // are left out.
  std::vector<devices::CTarvixUSBDevice*> attachedModels(
      std::chrono::milliseconds timeout = std::chrono::seconds(5));

  DeviceSession& session() { return *session_; }
  devices::DeviceManager& manager() { return *manager_; }
  devices::LightingDriver& driver() { return *driver_; }
  lighting::LightingScheduler& scheduler() { return *scheduler_; }
  // "kind: operation: reason" of every failure the models reported so far.
  std::vector<std::string> failures() const;

 private:
  LightingRun() = default;
  void onOperationFailed(devices::CTarvixUSBDevice* model, std::string_view operation,
                         int32_t result, std::string_view reason) override;

  mutable std::mutex mutex_;
  std::vector<std::string> failures_;
  std::unique_ptr<DeviceSession> session_;
  lighting::SteadyClock clock_;
  std::unique_ptr<lighting::LightingScheduler> scheduler_;
  std::unique_ptr<devices::LightingDriver> driver_;
  std::unique_ptr<devices::DeviceManager> manager_;
};

}  // namespace zr::cli

/*
 * Runs lighting for a while. start() builds a device session, a scheduler, a lighting driver that
 * reports failures to this object, and a device manager with the built-in models, then waits for
 * the first scan. attachedModels() waits for each open model to be registered and started. Failure
 * texts are kept under a mutex.
 */
#include "cli/lighting_run.h"

#include <ostream>
#include <thread>

#include "core/devices/model_factories.h"

namespace zr::cli {

std::unique_ptr<LightingRun> LightingRun::start(Invocation& call, std::string_view command,
                                                int& exitCode) {
  // The constructor is private, so make_unique cannot reach it.
  std::unique_ptr<LightingRun> self(new LightingRun());
  self->session_ = DeviceSession::create(call.options, call.err, exitCode);
  if (!self->session_) {
    return nullptr;
  }
  self->scheduler_ = std::make_unique<lighting::LightingScheduler>(self->clock_);
  // The driver reports to this object, which owns it; the destructor releases the driver
  // explicitly, after the manager stops.
  devices::DeviceObserver* failures = self.get();
  self->driver_ =
      std::make_unique<devices::LightingDriver>(*self->scheduler_, self->clock_, failures);
  devices::DeviceManagerOptions options;
  options.arrivals = self->session_->arrivals();
  self->manager_ = std::make_unique<devices::DeviceManager>(
      self->session_->transport(), self->session_->table(), self->driver_.get(), options);
  devices::registerBuiltInModels(*self->manager_);
  self->scheduler_->start();
  self->manager_->start();
  // On time-out the partly started run is destroyed on return, and its destructor stops the
  // manager and the scheduler already started.
  if (!self->manager_->waitFirstScan(std::chrono::seconds(5))) {
    call.err << command << ": the devices could not be listed in time\n";
    exitCode = kExitFailed;
    return nullptr;
  }
  exitCode = kExitOk;
  return self;
}

LightingRun::~LightingRun() {
  // The manager is null when creating the session failed.
  if (manager_) {
    manager_->stop();
  }
  driver_.reset();
  if (scheduler_) {
    scheduler_->stop();
  }
}

std::vector<devices::CTarvixUSBDevice*> LightingRun::attachedModels(
    std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::vector<devices::CTarvixUSBDevice*> attached;
  for (devices::CTarvixUSBDevice* model : manager_->models()) {
    if (!model->commandLink().opened()) {
      continue;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Every model draws on one shared deadline, clamped at zero, so the whole call waits at most
    // about timeout.
    if (!driver_->waitRegistered(*model, std::max(left, std::chrono::milliseconds(0)))) {
      continue;
    }
    // Registered is not yet started: the start-up reads the device's own lighting back into
    // the model, and a command that acts on that lighting must see it.
    while (!model->attached() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (model->attached()) {
      attached.push_back(model);
    }
  }
  std::sort(attached.begin(), attached.end(),
            [](const auto* a, const auto* b) { return a->pageIndex() < b->pageIndex(); });
  return attached;
}

std::vector<std::string> LightingRun::failures() const {
  std::lock_guard lock(mutex_);
  return failures_;
}

void LightingRun::onOperationFailed(devices::CTarvixUSBDevice* model, std::string_view operation,
                                    int32_t /*result*/, std::string_view reason) {
  std::lock_guard lock(mutex_);
  // A null model gives just "operation: reason"; the numeric result is not kept.
  failures_.push_back((model != nullptr ? model->kindName() + ": " : std::string()) +
                      std::string(operation) + ": " + std::string(reason));
}

}  // namespace zr::cli

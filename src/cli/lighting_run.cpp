#include "cli/lighting_run.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <ctime>
#include <ostream>

#include "core/devices/model_factories.h"

namespace zr::cli {

std::optional<double> parseRunSeconds(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) || value < 0 ||
      value > 1e7) {
    return std::nullopt;
  }
  return value;
}

InterruptWait::InterruptWait() {
  sigemptyset(&set_);
  sigaddset(&set_, SIGINT);
  sigaddset(&set_, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set_, &old_);
}

InterruptWait::~InterruptWait() {
  pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

bool InterruptWait::wait(std::optional<double> seconds) {
  if (!seconds) {
    int signal = 0;
    return sigwait(&set_, &signal) == 0;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(*seconds);
  for (;;) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
      return false;
    }
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    if (sigtimedwait(&set_, nullptr, &timeout) >= 0) {
      return true;
    }
    if (errno != EINTR && errno != EAGAIN) {
      return false;
    }
  }
}

std::unique_ptr<LightingRun> LightingRun::start(Invocation& call, std::string_view command,
                                                int& exitCode) {
  std::unique_ptr<LightingRun> self(new LightingRun());
  self->session_ = DeviceSession::create(call.options, call.err, exitCode);
  if (!self->session_) {
    return nullptr;
  }
  self->scheduler_ = std::make_unique<lighting::LightingScheduler>(self->clock_);
  devices::DeviceObserver* failures = self.get();
  self->driver_ =
      std::make_unique<devices::LightingDriver>(*self->scheduler_, self->clock_, failures);
  self->manager_ = std::make_unique<devices::DeviceManager>(
      self->session_->transport(), self->session_->table(), self->driver_.get());
  devices::registerBuiltInModels(*self->manager_);
  self->scheduler_->start();
  self->manager_->start();
  if (!self->manager_->waitFirstScan(std::chrono::seconds(5))) {
    call.err << command << ": the devices could not be listed in time\n";
    exitCode = kExitFailed;
    return nullptr;
  }
  exitCode = kExitOk;
  return self;
}

LightingRun::~LightingRun() {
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
    if (driver_->waitRegistered(*model, std::max(left, std::chrono::milliseconds(0)))) {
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
  failures_.push_back((model != nullptr ? model->kindName() + ": " : std::string()) +
                      std::string(operation) + ": " + std::string(reason));
}

}  // namespace zr::cli

#pragma once
// ModelSession: the device model of one product kind, attached to its device, for the zrctl
// commands that drive a model's operations (apply, lighting, keys, readback, power).
//
// It finds the kind's command interface with the device session (so the errors for an absent
// device, a refused open and so on are the session's), creates the kind's model, configures it
// from the device table's page row as the device manager does, and opens the model's own
// command link on the interface. The model's failures and power reports are collected in
// plain words for the command to print.
//
//   auto s = ModelSession::open(call, "zrctl apply", DeviceKind::Keyboard, exit);
//   if (!s) return exit;
//   devices::ApplyOutcome outcome = devices::applyProfile(s->model());
//   if (!outcome.ok()) return s->failed(call.err, devices::describeOutcome(outcome));

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "core/devices/device_observer.h"
#include "core/devices/usb_device.h"

namespace zr::cli {

// The KIND of a command that takes exactly one argument, a device kind. Otherwise writes
// "<command>: expected one KIND ..." or "<command>: unknown KIND ..." and the usage to call.err
// and returns nullopt (the command exits with kExitUsage).
std::optional<DeviceKind> singleKindArgument(Invocation& call, std::string_view command,
                                             std::string_view usage);

class ModelSession : private devices::DeviceObserver {
 public:
  // On failure writes the reason to call.err prefixed with `command`, sets exitCode and
  // returns null.
  static std::unique_ptr<ModelSession> open(Invocation& call, std::string_view command,
                                            DeviceKind kind, int& exitCode);
  ~ModelSession() override;
  ModelSession(const ModelSession&) = delete;
  ModelSession& operator=(const ModelSession&) = delete;

  devices::CTarvixUSBDevice& model() { return *model_; }
  DeviceSession& session() { return *session_; }
  bool receiver() const { return receiver_; }

  // "operation: reason" of every failure the model reported so far.
  std::vector<std::string> failures() const;
  // The last power status the model reported (empty when none).
  std::vector<uint8_t> powerStatus() const;

  // Writes "<command>: <what>" and the model's reported failures to err; returns kExitFailed.
  int failed(std::ostream& err, std::string_view what) const;

 private:
  ModelSession() = default;
  void onOperationFailed(devices::CTarvixUSBDevice* model, std::string_view operation,
                         int32_t result, std::string_view reason) override;
  void onPowerStatus(devices::CTarvixUSBDevice& model, std::span<const uint8_t> status) override;

  std::string command_;
  std::unique_ptr<DeviceSession> session_;
  mutable std::mutex mutex_;
  std::vector<std::string> failures_;
  std::vector<uint8_t> power_;
  bool receiver_ = false;
  // Declared last: destroyed first, while the transport and the observer still exist.
  std::unique_ptr<devices::CTarvixUSBDevice> model_;
};

}  // namespace zr::cli

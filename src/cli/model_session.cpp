/*
 * Builds a one-device model session. The device session locates and test-opens the kind's command
 * interface, and that probe link is then closed. The device table's page row bound to the slot
 * configures a new model, whose own command link reopens the same path in cable or receiver mode.
 * The session observes the model, keeping failure texts and the last power status under a mutex.
 */
#include "cli/model_session.h"

#include <ostream>

#include "core/devices/model_factories.h"
#include "core/hid/device_table.h"
#include "core/profiles/data_folders.h"
#include "core/protocol/command_link.h"
#include "core/util/log.h"

namespace zr::cli {

std::optional<DeviceKind> singleKindArgument(Invocation& call, std::string_view command,
                                             std::string_view usage) {
  // The usage is written on both errors, and nullopt is returned either way.
  if (call.args.size() != 1) {
    call.err << command << ": expected one KIND (" << kKindChoices << ")\n" << usage;
    return std::nullopt;
  }
  const auto kind = kindFromCommandWord(call.args[0]);
  if (!kind) {
    call.err << command << ": unknown KIND \"" << call.args[0] << "\" (" << kKindChoices << ")\n"
             << usage;
  }
  return kind;
}

std::unique_ptr<ModelSession> ModelSession::open(Invocation& call, std::string_view command,
                                                 DeviceKind kind, int& exitCode) {
  std::unique_ptr<ModelSession> self(new ModelSession());
  self->command_ = std::string(command);
  self->session_ = DeviceSession::create(call.options, call.err, exitCode);
  if (!self->session_) {
    return nullptr;
  }
  // The session finds the interface and tells absent devices and refused opens apart.
  hid::DeviceSlot slot;
  protocol::LinkTimeouts timeouts;
  {
    // Scoped so that the probe link is closed and destroyed before the model opens the interface
    // again; only the slot and the link's time-outs are kept.
    auto probe = self->session_->openCommandLink(kind, call.err, exitCode);
    if (!probe) {
      return nullptr;
    }
    slot = probe->slot();
    timeouts = probe->link().timeouts();
    probe->link().closeDevices();
  }
  // From here every early return reports kExitFailed; kExitOk is set only once the model is bound.
  exitCode = kExitFailed;
  const hid::DeviceTable& table = self->session_->table();
  const int pageRow = table.boundPageRow(slot);
  if (pageRow < 0) {
    call.err << command << ": the device table has no page for the " << commandWord(kind) << "\n";
    return nullptr;
  }
  const hid::DevicePageEntry& page = table.pageRows()[static_cast<std::size_t>(pageRow)];
  devices::ModelFactory factory = devices::modelFactoryFor(page.kind);
  std::unique_ptr<devices::CTarvixUSBDevice> model =
      factory ? factory(self->session_->transport(), nullptr) : nullptr;
  if (!model) {
    call.err << command << ": there is no device model for the " << commandWord(kind) << "\n";
    return nullptr;
  }
  model->setKind(page.kind);
  model->setLightControlName(page.lightControlName);
  model->setClassIndex(page.classIndex);
  model->setKeyCount(page.keyCount);
  model->setLedCount(page.ledCount);
  model->setShowsPower(page.showsPower != 0);
  model->setPageIndex(pageRow);
  model->setObserver(self.get());
  model->commandLink().setTimeouts(timeouts);
  // Either receiver type opens the path with kLinkReceiver and any other type with kLinkCable; on
  // failure, the open error is read from the matching device.
  self->receiver_ = slot.deviceType == static_cast<uint16_t>(hid::DeviceType::KeyboardReceiver) ||
                    slot.deviceType == static_cast<uint16_t>(hid::DeviceType::MouseReceiver);
  if (!model->commandLink().openInterface(
          slot.devicePath, self->receiver_ ? protocol::kLinkReceiver : protocol::kLinkCable)) {
    const hid::HidDevice& device = self->receiver_ ? model->commandLink().receiverDevice()
                                                   : model->commandLink().cableDevice();
    call.err << command << ": "
             << DeviceSession::describeOpenError(device.lastOpenError(), slot.devicePath) << "\n";
    return nullptr;
  }
  // The slot is bound only after a successful open.
  model->bindSlot(slot);
  self->model_ = std::move(model);
  exitCode = kExitOk;
  return self;
}

ModelSession::~ModelSession() {
  if (model_) {
    // The model is shut down while still observed, then detached so that it cannot call back into
    // this session as it is destroyed.
    model_->shutdown();
    model_->setObserver(nullptr);
  }
}

void ModelSession::onOperationFailed(devices::CTarvixUSBDevice* /*model*/,
                                     std::string_view operation, int32_t /*result*/,
                                     std::string_view reason) {
  std::lock_guard lock(mutex_);
  failures_.push_back(std::string(operation) + ": " + std::string(reason));
}

void ModelSession::onPowerStatus(devices::CTarvixUSBDevice& /*model*/,
                                 std::span<const uint8_t> status) {
  std::lock_guard lock(mutex_);
  power_.assign(status.begin(), status.end());
}

std::vector<std::string> ModelSession::failures() const {
  std::lock_guard lock(mutex_);
  return failures_;
}

std::vector<uint8_t> ModelSession::powerStatus() const {
  std::lock_guard lock(mutex_);
  return power_;
}

// The failures are read through failures(), which copies them under the lock, so no lock is held
// while writing to err.
int ModelSession::failed(std::ostream& err, std::string_view what) const {
  err << command_ << ": " << what << "\n";
  for (const std::string& failure : failures()) {
    err << command_ << ": " << failure << "\n";
  }
  return kExitFailed;
}

}  // namespace zr::cli

// The command link fed arbitrary replies: every request the link sends is answered by the next
// piece of the fuzzer's input instead of the firmware's reply. The link runs over the
// simulated keyboard receiver's nodes, but its command channel answers scripted requests in
// memory on the calling thread (no socket, no simulator thread, no waiting out a time-out when
// a piece is empty); once the script is used up, requests go through to the simulated
// firmware, which answers them as a device would. Every operation must return one of its
// result codes and never read or write out of bounds.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "core/protocol/command_link.h"
#include "core/protocol/packet.h"
#include "sim/sim_paths.h"
#include "sim/sim_transport.h"

namespace {

using namespace zr;

using Script = std::deque<std::vector<uint8_t>>;

// A channel of the simulator whose command requests take their replies from the script while
// it lasts. A scripted request's reply (none for an empty piece) is the only input the next
// reads see; a read with nothing queued times out at once.
class ScriptedChannel final : public hid::HidChannel {
 public:
  ScriptedChannel(std::unique_ptr<hid::HidChannel> inner, Script& script)
      : inner_(std::move(inner)), script_(script) {}

  hid::IoResult read(std::span<uint8_t> buffer, int timeoutMs) override {
    if (!queued_.empty()) {
      const std::vector<uint8_t> reply = std::move(queued_.front());
      queued_.pop_front();
      const std::size_t n = std::min(reply.size(), buffer.size());
      std::copy_n(reply.begin(), n, buffer.begin());
      return {hid::IoStatus::Ok, n};
    }
    if (scripted_) {
      return {hid::IoStatus::Timeout, 0};
    }
    return inner_->read(buffer, timeoutMs);
  }
  hid::IoResult write(std::span<const uint8_t> report, int timeoutMs) override {
    if (takeScripted(report)) {
      return {hid::IoStatus::Ok, report.size()};
    }
    return inner_->write(report, timeoutMs);
  }
  std::optional<hid::IoResult> setOutputReport(std::span<const uint8_t> report) override {
    if (takeScripted(report)) {
      return hid::IoResult{hid::IoStatus::Ok, report.size()};
    }
    return inner_->setOutputReport(report);
  }
  int drainInput() override {
    const int dropped = static_cast<int>(queued_.size());
    queued_.clear();
    return dropped + inner_->drainInput();
  }
  void cancel() override { inner_->cancel(); }

 private:
  // As the simulated node does: a command request (report ID 4) takes the next piece, cut to
  // one packet.
  bool takeScripted(std::span<const uint8_t> report) {
    if (script_.empty() || report.empty() || report[0] != protocol::kReportId) {
      scripted_ = false;
      return false;
    }
    std::vector<uint8_t> reply = std::move(script_.front());
    script_.pop_front();
    if (reply.size() > protocol::kPacketSize) {
      reply.resize(protocol::kPacketSize);
    }
    if (!reply.empty()) {
      queued_.push_back(std::move(reply));
    }
    scripted_ = true;
    return true;
  }

  std::unique_ptr<hid::HidChannel> inner_;
  Script& script_;
  Script queued_;
  bool scripted_ = false;
};

// The simulator's nodes, each opened channel wrapped so that it answers from the script.
class ScriptedTransport final : public hid::HidTransport {
 public:
  explicit ScriptedTransport(sim::SimTransport& simulator) : simulator_(simulator) {}
  bool enumerate(std::vector<hid::HidNodeInfo>& nodes) override {
    return simulator_.enumerate(nodes);
  }
  std::unique_ptr<hid::HidChannel> open(const std::string& nodePath, hid::OpenAccess access,
                                        hid::OpenError& error) override {
    auto inner = simulator_.open(nodePath, access, error);
    if (!inner) {
      return nullptr;
    }
    return std::make_unique<ScriptedChannel>(std::move(inner), script);
  }
  bool isPresent(const std::string& nodePath, const std::string& instanceName) override {
    return simulator_.isPresent(nodePath, instanceName);
  }

  Script script;

 private:
  sim::SimTransport& simulator_;
};

// One link per mode, opened once: opening lists the nodes and parses their report
// descriptors, which would cost more than the exchange under test. What a link keeps between
// inputs is set back at the start of each (the data length; stale input is drained before
// every request).
struct Rig {
  Rig()
      : device(simulator.addDevice(sim::SimProduct::KeyboardReceiver)),
        transport(simulator),
        cable(transport),
        receiver(transport) {
    device.commandNode().setPacketLogLimit(0);
    const std::string path = sim::commandPath(simulator, device);
    cable.setTimeouts({20, 5, 20, 5});
    receiver.setTimeouts({20, 5, 20, 5});
    if (!cable.openInterface(path, protocol::kLinkCable) ||
        !receiver.openInterface(path, protocol::kLinkReceiver)) {
      std::abort();
    }
  }
  sim::SimTransport simulator;
  sim::SimDevice& device;
  ScriptedTransport transport;
  protocol::CommandLink cable;
  protocol::CommandLink receiver;
};

bool validResult(int32_t result) {
  switch (result) {
    case protocol::kResultOk:
    case protocol::kResultNoReply:
    case protocol::kResultWriteFailed:
    case protocol::kResultUnreachable:
    case protocol::kResultStatusError:
    case protocol::kResultStatusRejected:
    case protocol::kResultInvalidArgument:
      return true;
    default:
      return false;
  }
}

void check(int32_t result) {
  if (!validResult(result)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Rig rig;
  if (size < 2) {
    return 0;
  }
  // Byte 0: link mode and which operation; then replies, each prefixed by its length.
  const uint8_t control = data[0];
  Script replies;
  std::size_t at = 1;
  while (at < size && replies.size() < 40) {
    const std::size_t length = std::min<std::size_t>(data[at] % 65, size - at - 1);
    replies.emplace_back(data + at + 1, data + at + 1 + length);
    at += 1 + length;
  }
  rig.transport.script = std::move(replies);
  protocol::CommandLink& link = (control & 1) != 0 ? rig.receiver : rig.cable;
  link.setDataLength(protocol::kDefaultDataLength);
  std::array<uint8_t, 512> buffer{};
  switch ((control >> 1) % 8) {
    case 0:
      check(link.beginConfiguration());
      break;
    case 1:
      check(link.readDeviceInfo(buffer));
      break;
    case 2:
      link.setDataLength(control);
      check(link.readKeyTable(buffer));
      break;
    case 3:
      check(link.readStatus(std::span(buffer).first(control % 57), control));
      break;
    case 4:
      check(link.readBlock(std::span(buffer).first(71), 128));
      break;
    case 5:
      link.queryLink();
      break;
    case 6:
      check(link.sendLightingFrame(std::span(buffer).first(100)));
      break;
    default:
      check(link.writeFireKeyImage(std::span(buffer).first(120)));
      break;
  }
  rig.transport.script.clear();
  return 0;
}

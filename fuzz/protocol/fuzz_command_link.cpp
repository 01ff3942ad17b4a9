// The command link fed arbitrary replies: the simulated keyboard answers every request with
// the next piece of the fuzzer's input instead of its firmware's reply. Every operation must
// return one of its result codes and never read or write out of bounds.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include "core/protocol/command_link.h"
#include "sim/sim_paths.h"
#include "sim/sim_transport.h"

namespace {

using namespace zr;

struct Rig {
  Rig() : device(transport.addDevice(sim::SimProduct::KeyboardReceiver)), link(transport) {
    device.commandNode().setPacketLogLimit(0);
    path = sim::commandPath(transport, device);
    link.setTimeouts({20, 5, 20, 5});
  }
  sim::SimTransport transport;
  sim::SimDevice& device;
  protocol::CommandLink link;
  std::string path;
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
  std::deque<std::vector<uint8_t>> replies;
  std::size_t at = 1;
  while (at < size && replies.size() < 40) {
    const std::size_t length = std::min<std::size_t>(data[at] % 65, size - at - 1);
    replies.emplace_back(data + at + 1, data + at + 1 + length);
    at += 1 + length;
  }
  rig.device.updateFaults([&](sim::FaultKnobs& f) { f.scriptedReplies = replies; });
  if (!rig.link.openInterface(
          rig.path, (control & 1) != 0 ? protocol::kLinkReceiver : protocol::kLinkCable)) {
    return 0;
  }
  std::array<uint8_t, 512> buffer{};
  switch ((control >> 1) % 8) {
    case 0:
      check(rig.link.beginConfiguration());
      break;
    case 1:
      check(rig.link.readDeviceInfo(buffer));
      break;
    case 2:
      rig.link.setDataLength(control);
      check(rig.link.readKeyTable(buffer));
      break;
    case 3:
      check(rig.link.readStatus(std::span(buffer).first(control % 57), control));
      break;
    case 4:
      check(rig.link.readBlock(std::span(buffer).first(71), 128));
      break;
    case 5:
      rig.link.queryLink();
      break;
    case 6:
      check(rig.link.sendLightingFrame(std::span(buffer).first(100)));
      break;
    default:
      check(rig.link.writeFireKeyImage(std::span(buffer).first(120)));
      break;
  }
  rig.device.updateFaults([](sim::FaultKnobs& f) { f.scriptedReplies.clear(); });
  rig.link.closeDevices();
  return 0;
}

#pragma once
// The simulator's fault knobs as rows of a table: how to set each one on a simulated product,
// aimed at the first packet of an operation or at its last one, and what an operation hit by
// it must end with.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/protocol/result_codes.h"
#include "sim/sim_transport.h"

namespace zr::faults {

using namespace std::chrono_literals;

// Short link time-outs keep the matrices quick; sanitizer builds run everything slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int kShortTimeoutMs = 100;
#else
inline constexpr int kShortTimeoutMs = 40;
#endif
// A cell that fails where a sound link reads through is run once more with this time-out, so a
// reply held up by a loaded machine is told apart from a real fault (which fails again).
inline constexpr int kConfirmTimeoutMs = 1000;

enum class Knob {
  Drop,
  ForeignCommand,
  StrayOtherCommand,
  ForeignReportId,
  ForeignReportIdStray,
  Status0xFF,
  Status0xFE,
  DelayBeyondTimeout,
  Duplicate,
  LateDuplicate,
  WriteError,
  UnplugAfterPackets,
  ReceiverOffline,
  HostileInfo,  // every device information byte 0xFF
  ZeroInfo,     // every device information byte 0
};

// Where in an operation of n packets the fault lands.
enum class Aim { FirstPacket, LastPacket };

struct KnobRow {
  Knob knob;
  const char* name;
  // True when the exchange hit by the knob has failed; false for knobs a sound link reads
  // through (copies, strays, odd but well-formed device information).
  bool breaksExchange;
  // Result codes a failed operation may end with (empty: the knob does not break it).
  std::set<int32_t> failureCodes;
  // Only meaningful aimed at the first packet (acts on the device, not on one reply).
  bool firstOnly = false;
  // Only for products behind a receiver.
  bool receiverOnly = false;
};

inline const std::vector<KnobRow>& knobRows() {
  using namespace protocol;
  static const std::vector<KnobRow> rows = {
      {Knob::Drop, "drop", true, {kResultNoReply}},
      {Knob::ForeignCommand, "foreign cmd", true, {kResultNoReply}},
      {Knob::StrayOtherCommand, "stray cmd", false, {}},
      {Knob::ForeignReportId, "foreign id", true, {kResultNoReply}},
      {Knob::ForeignReportIdStray, "stray id", false, {}},
      {Knob::Status0xFF, "0xFF", true, {kResultStatusError}},
      {Knob::Status0xFE, "0xFE", true, {kResultStatusRejected}},
      {Knob::DelayBeyondTimeout, "delay", true, {kResultNoReply}},
      {Knob::Duplicate, "duplicate", false, {}},
      {Knob::LateDuplicate, "late dup", false, {}},
      {Knob::WriteError, "write err", true, {kResultWriteFailed}},
      {Knob::UnplugAfterPackets, "unplug", true, {kResultNoReply, kResultWriteFailed}},
      {Knob::ReceiverOffline, "offline", true, {kResultUnreachable}, true, true},
      {Knob::HostileInfo, "info 0xFF", false, {}, true},
      {Knob::ZeroInfo, "info 0x00", false, {}, true},
  };
  return rows;
}

// Sets the knob on the product. packets is the number of command packets the operation sends
// when nothing goes wrong; aimed at the last packet, the ones before it pass untouched.
// readTimeoutMs is the link's read time-out (the delay goes far beyond two of them).
inline void applyKnob(sim::SimDevice& device, Knob knob, Aim aim, int packets, int readTimeoutMs) {
  const int before = aim == Aim::LastPacket ? std::max(packets - 1, 0) : 0;
  switch (knob) {
    case Knob::ReceiverOffline:
      device.setOnline(false);
      return;
    case Knob::HostileInfo:
    case Knob::ZeroInfo:
      for (std::size_t i = 0; i < sim::kDeviceInfoSize; ++i) {
        device.setDeviceInfoByte(i, knob == Knob::HostileInfo ? 0xFF : 0x00);
      }
      return;
    case Knob::UnplugAfterPackets:
      // 0 unplugs at once; k unplugs right after the k-th packet was answered.
      device.updateFaults([&](sim::FaultKnobs& f) { f.unplugAfterPackets = before; });
      return;
    default:
      break;
  }
  device.updateFaults([&](sim::FaultKnobs& f) {
    f.cleanPackets = before;
    switch (knob) {
      case Knob::Drop:
        f.dropReplies = -1;
        break;
      case Knob::ForeignCommand:
        f.foreignCommandReplies = -1;
        break;
      case Knob::StrayOtherCommand:
        f.strayRepliesBefore = -1;
        break;
      case Knob::ForeignReportId:
        f.foreignReportIdReplies = -1;
        break;
      case Knob::ForeignReportIdStray:
        f.foreignReportIdStrays = -1;
        break;
      case Knob::Status0xFF:
        f.statusOverrideReplies = -1;
        f.statusOverride = 0xFF;
        break;
      case Knob::Status0xFE:
        f.statusOverrideReplies = -1;
        f.statusOverride = 0xFE;
        break;
      case Knob::DelayBeyondTimeout:
        // Far beyond the two reads' time-outs, so that even a read that a loaded machine
        // started late has given up long before the reply comes.
        f.replyDelay = std::chrono::milliseconds(10 * readTimeoutMs + 500);
        break;
      case Knob::Duplicate:
        f.duplicateReplies = -1;
        break;
      case Knob::LateDuplicate:
        f.lateDuplicateReplies = -1;
        break;
      case Knob::WriteError:
        f.writeErrors = -1;
        break;
      default:
        break;
    }
  });
}

inline const char* aimName(Aim aim) {
  return aim == Aim::FirstPacket ? "first" : "last";
}

}  // namespace zr::faults

// zrctl power KIND: reads and prints the device's power status.

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "cli/model_session.h"
#include "core/protocol/result_codes.h"

namespace zr::cli {
namespace {

constexpr std::string_view kCommand = "zrctl power";
constexpr std::string_view kUsage = "usage: zrctl power KIND\n";

// Maps the second status byte: 0, 1 and 2 have names, and anything else prints its number, for
// example 7 gives "unknown (7)".
std::string chargeState(uint8_t state) {
  switch (state) {
    case 0:
      return "on battery";
    case 1:
      return "charging";
    case 2:
      return "charged";
    default:
      return "unknown (" + std::to_string(state) + ")";
  }
}

int runPower(Invocation& call) {
  const auto kind = singleKindArgument(call, kCommand, kUsage);
  if (!kind) {
    return kExitUsage;
  }
  int exit = kExitOk;
  auto session = ModelSession::open(call, kCommand, *kind, exit);
  if (!session) {
    return exit;
  }
  // The status is read from the device first; powerStatus() then returns the bytes that read
  // obtained.
  if (session->model().readPowerStatus() != protocol::kResultOk) {
    return session->failed(call.err, "the power status could not be read");
  }
  const std::vector<uint8_t> status = session->powerStatus();
  // Bytes 0, 1 and 3 are read below, so at least 4 are required. Byte 2 appears only in the hex
  // dump.
  if (status.size() < 4) {
    return session->failed(call.err, "the device gave no power status");
  }
  std::string bytes;
  // Two hex digits plus the terminator fit in 4 chars, since a byte never needs more than two
  // digits; for example, 100 prints as "64".
  char hex[4];
  for (uint8_t b : status) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    bytes += (bytes.empty() ? "" : " ") + std::string(hex);
  }
  call.out << "power status: " << bytes << "\n";
  // Byte 0 is printed as a percentage, and a non-zero byte 3 means the device is connected through
  // the receiver.
  call.out << "level " << int{status[0]} << "%, " << chargeState(status[1]) << ", "
           << (status[3] != 0 ? "through the receiver" : "on the cable") << "\n";
  return kExitOk;
}

}  // namespace

ZRCTL_COMMAND("power", "power KIND",
              "Reads the power status of the attached device of a kind and prints its bytes,\n"
              "the level, the charge state and the connection. KIND is keyboard, mouse, pad\n"
              "or headset.\n",
              runPower);

}  // namespace zr::cli

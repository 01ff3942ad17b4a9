#pragma once
// DeviceSession: what a zrctl command needs to reach devices.
//
//   - the HID transport: the Linux hidraw adapter, or, with --simulate[=SPEC], a simulator
//     with the products SPEC names;
//   - the device table: built-in, extended by the user's devices.json (real devices) or by the
//     simulator's extension (simulated devices);
//   - a scan that binds every attached supported interface to a copy of the table's slot list
//     with the same two-stage match the device watcher uses;
//   - a command link opened on one product kind's command interface;
//   - plain-words reasons for failed operations.
//
// Typical use in a command:
//
//   auto session = DeviceSession::create(call.options, call.err, exit);
//   if (!session) return exit;
//   auto link = session->openCommandLink(DeviceKind::Keyboard, call.err, exit);
//   if (!link) return exit;
//   int32_t result = link->link().beginConfiguration();

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_registry.h"
#include "cli/kind_argument.h"
#include "core/hid/arrival_monitor.h"
#include "core/hid/device_table.h"
#include "core/hid/hid_transport.h"
#include "core/protocol/command_link.h"
#include "core/protocol/interface_binding.h"
#include "sim/sim_transport.h"

namespace zr::cli {

// Name of the kind and connection of a slot's type: "keyboard", "keyboard@receiver", "mouse",
// "mouse@receiver", "pad", "headset".
std::string_view slotKindName(uint16_t deviceType);

// A command link opened on the command interface of one attached product.
class OpenedLink {
 public:
  OpenedLink(hid::HidTransport& transport, hid::DeviceSlot slot, int slotIndex);
  protocol::CommandLink& link() { return link_; }
  const hid::DeviceSlot& slot() const { return slot_; }
  int slotIndex() const { return slotIndex_; }
  bool receiver() const { return link_.receiverMode(); }

 private:
  hid::DeviceSlot slot_;
  int slotIndex_;
  protocol::CommandLink link_;
};

class DeviceSession {
 public:
  // Hooks for tests and demonstrations: called on the simulator once its products are
  // attached (to set fault knobs), and link time-outs to use instead of the devices' own.
  struct Hooks {
    std::function<void(sim::SimTransport&)> onSimulatorReady;
    std::optional<protocol::LinkTimeouts> linkTimeouts;
  };
  static void setHooks(Hooks hooks);

  // Sessions are made by create().
  DeviceSession() = default;

  // Builds the session for the global options. On failure writes the reason to err, sets
  // exitCode (kExitUsage for a bad SPEC) and returns null.
  static std::unique_ptr<DeviceSession> create(const GlobalOptions& options, std::ostream& err,
                                               int& exitCode);

  hid::HidTransport& transport() { return *transport_; }
  const hid::DeviceTable& table() const { return table_; }
  // The simulator, or null when the session talks to real devices.
  sim::SimTransport* simulator() { return simulator_; }
  // udev's hidraw announcements for a watching device manager; null for the simulator and
  // where no udev runs (the manager then scans every 100 ms).
  hid::ArrivalMonitor* arrivals() { return arrivals_.get(); }

  struct ScanEntry {
    std::string path;
    protocol::MatchResult result;
    hid::OpenError openError = hid::OpenError::None;  // for MatchOutcome::OpenFailed
  };
  // Enumerates the attached HID interfaces and binds each supported one to a free slot of a
  // fresh slot list (copied from the table), in enumeration order. False when the listing
  // itself failed.
  bool scan();
  const std::vector<hid::DeviceSlot>& slots() const { return slots_; }
  const std::vector<ScanEntry>& scanEntries() const { return entries_; }

  // Scans if not done yet, finds the command slot of kind (the cable connection when both are
  // attached) and opens a link on it in the slot's mode. On failure writes a plain-words reason
  // to err, sets exitCode to kExitFailed and returns null.
  std::unique_ptr<OpenedLink> openCommandLink(DeviceKind kind, std::ostream& err, int& exitCode);

  // Plain-words reason for a failed command-link result, e.g.
  //   "the device did not answer in time (result 0)".
  static std::string describeFailure(int32_t result, hid::IoStatus ioStatus);
  // Plain-words reason for a failed open, with the udev hint for a permission refusal.
  static std::string describeOpenError(hid::OpenError error, const std::string& path);

 private:
  std::unique_ptr<hid::HidTransport> transport_;
  sim::SimTransport* simulator_ = nullptr;
  std::unique_ptr<hid::ArrivalMonitor> arrivals_;
  hid::DeviceTable table_;
  std::vector<hid::DeviceSlot> slots_;
  std::vector<ScanEntry> entries_;
  bool scanned_ = false;
  std::optional<protocol::LinkTimeouts> linkTimeouts_;
};

}  // namespace zr::cli

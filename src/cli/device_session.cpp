/*
 * Builds the device sessions zrctl's commands use. A simulated session gets the simulator
 * transport and its own device table; otherwise the session gets the hidraw transport, the default
 * table and a udev arrival monitor. scan() lists HID paths, matches and binds each one into the
 * slot list, and keeps every path's outcome. openCommandLink() scans once on demand, picks the
 * kind's slot and opens a link in cable or receiver mode. Hooks are stored globally under a mutex
 * and copied at create(), so a session keeps the hooks it started with.
 */
#include "cli/device_session.h"

#include <mutex>
#include <ostream>

#include "core/hid/hid_device.h"
#include "platform/linux/hidraw_transport.h"
#include "platform/linux/udev_arrival_monitor.h"
#include "sim/sim_product_list.h"

namespace zr::cli {
namespace {

// setHooks and currentHooks both take this mutex; readers get a copy of the hooks, never a
// reference.
struct HookState {
  std::mutex mutex;
  DeviceSession::Hooks hooks;
};

HookState& hookState() {
  static HookState state;
  return state;
}

DeviceSession::Hooks currentHooks() {
  HookState& state = hookState();
  std::lock_guard lock(state.mutex);
  return state.hooks;
}

// Device types of a kind's command interface, preferred connection first.
std::vector<hid::DeviceType> typesOf(DeviceKind kind) {
  // openCommandLink tries the types in this order, so an attached cable keyboard or mouse is
  // chosen over one behind a receiver.
  switch (kind) {
    case DeviceKind::Keyboard:
      return {hid::DeviceType::KeyboardCable, hid::DeviceType::KeyboardReceiver};
    case DeviceKind::Mouse:
      return {hid::DeviceType::MouseCable, hid::DeviceType::MouseReceiver};
    case DeviceKind::MousePad:
      return {hid::DeviceType::MousePad};
    case DeviceKind::Headset:
      return {hid::DeviceType::Headset};
  }
  return {};
}

// Decides whether a slot is opened in receiver or cable mode, and which of the link's devices
// holds the open error.
bool isReceiverType(uint16_t type) {
  return type == static_cast<uint16_t>(hid::DeviceType::KeyboardReceiver) ||
         type == static_cast<uint16_t>(hid::DeviceType::MouseReceiver);
}

// True when path has the identifiers of a command row of kind (so a failed probe of it
// explains why the kind was not found).
bool pathBelongsTo(const hid::DeviceTable& table, const std::string& path, DeviceKind kind) {
  // A row counts only if vendor, product, interface number and collection number all match and it
  // has the command role; its type must then be one of the kind's types.
  const hid::PathIdentifiers ids = hid::parsePathIdentifiers(path);
  for (const hid::DeviceInterfaceEntry& row : table.interfaceRows()) {
    if (row.vendorId != ids.vendorId || row.productId != ids.productId ||
        row.interfaceNumber != ids.interfaceNumber ||
        row.collectionNumber != ids.collectionNumber || row.role != hid::kRoleCommand) {
      continue;
    }
    for (hid::DeviceType type : typesOf(kind)) {
      if (row.deviceType == static_cast<uint16_t>(type)) {
        return true;
      }
    }
  }
  return false;
}

std::string nodeOf(const std::string& path) {
  // Keeps the part before the first '#', e.g. "node#rest" gives "node"; a path without '#' comes
  // back whole.
  return path.substr(0, path.find('#'));
}

}  // namespace

std::string_view slotKindName(uint16_t deviceType) {
  switch (static_cast<hid::DeviceType>(deviceType)) {
    case hid::DeviceType::KeyboardCable:
      return "keyboard";
    case hid::DeviceType::KeyboardReceiver:
      return "keyboard@receiver";
    case hid::DeviceType::MouseCable:
      return "mouse";
    case hid::DeviceType::MouseReceiver:
      return "mouse@receiver";
    case hid::DeviceType::MousePad:
      return "pad";
    case hid::DeviceType::Headset:
      return "headset";
  }
  // Fallback for any type value outside the named enumerators.
  return "unknown";
}

OpenedLink::OpenedLink(hid::HidTransport& transport, hid::DeviceSlot slot, int slotIndex)
    : slot_(std::move(slot)), slotIndex_(slotIndex), link_(transport) {}

void DeviceSession::setHooks(Hooks hooks) {
  HookState& state = hookState();
  std::lock_guard lock(state.mutex);
  state.hooks = std::move(hooks);
}

std::unique_ptr<DeviceSession> DeviceSession::create(const GlobalOptions& options,
                                                     std::ostream& err, int& exitCode) {
  const Hooks hooks = currentHooks();
  auto session = std::make_unique<DeviceSession>();
  session->linkTimeouts_ = hooks.linkTimeouts;
  // The messages are only collected here and never printed.
  std::vector<std::string> messages;  // the table logs each problem as a warning itself
  if (options.simulateSpec) {
    std::string problem;
    const auto spec = sim::parseSimSpec(*options.simulateSpec, problem);
    // A spec that cannot be parsed is a command-line problem, so it gives exit code 2.
    if (!spec) {
      err << "zrctl: --simulate: " << problem << "\n";
      exitCode = kExitUsage;
      return nullptr;
    }
    auto simulator = std::make_unique<sim::SimTransport>(*spec);
    // simulator_ keeps a plain pointer while ownership moves into transport_ below; the pointer
    // stays valid as long as the session holds the transport.
    session->simulator_ = simulator.get();
    session->table_ =
        hid::DeviceTable::fromExtensionText(sim::extensionText(), messages, "simulated devices");
    // The hook sees the simulator before it becomes the session's transport.
    if (hooks.onSimulatorReady) {
      hooks.onSimulatorReady(*simulator);
    }
    session->transport_ = std::move(simulator);
  } else {
    session->transport_ = std::make_unique<platform::HidrawTransport>();
    session->table_ = hid::DeviceTable::loadDefault(messages);
    // Only real hardware gets an arrival monitor.
    session->arrivals_ = platform::openArrivalMonitor();
  }
  // Slots exist right after creation, even before any scan binds devices into them.
  session->slots_ = session->table_.makeSlotList();
  exitCode = kExitOk;
  return session;
}

bool DeviceSession::scan() {
  // Each scan rebuilds the slots and clears the entries, so a repeated scan starts from an empty
  // binding.
  slots_ = table_.makeSlotList();
  entries_.clear();
  scanned_ = true;
  // Two devices on the same transport: the lister walks the enumeration while the probe opens each
  // candidate path.
  hid::HidDevice lister(*transport_);
  hid::HidDevice probe(*transport_);
  if (!lister.enumerate()) {
    return false;
  }
  while (auto path = lister.nextPath()) {
    ScanEntry entry{*path, protocol::matchAndBind(table_, slots_, probe, *path)};
    if (entry.result.outcome == protocol::MatchOutcome::OpenFailed) {
      // The open error is kept only for paths that failed to open, for openCommandLink's message.
      entry.openError = probe.lastOpenError();
    }
    entries_.push_back(std::move(entry));
  }
  return true;
}

std::unique_ptr<OpenedLink> DeviceSession::openCommandLink(DeviceKind kind, std::ostream& err,
                                                           int& exitCode) {
  // The code is preset to failure, so every early return below reports exit code 1.
  exitCode = kExitFailed;
  if (!scanned_ && !scan()) {
    err << "zrctl: the HID devices could not be listed\n";
    return nullptr;
  }
  int found = -1;
  for (hid::DeviceType type : typesOf(kind)) {
    // found >= 0 ends the search at the first matching slot, and the outer loop keeps the
    // preferred type first.
    for (std::size_t i = 0; i < slots_.size() && found < 0; ++i) {
      const hid::DeviceSlot& slot = slots_[i];
      if (slot.inUse != 0 && slot.role == hid::kRoleCommand &&
          slot.deviceType == static_cast<uint16_t>(type)) {
        found = static_cast<int>(i);
      }
    }
    if (found >= 0) {
      break;
    }
  }
  if (found < 0) {
    // With no slot found, an open failure on a path of this kind (such as permission denied)
    // explains the problem better than "not attached".
    for (const ScanEntry& entry : entries_) {
      if (entry.result.outcome == protocol::MatchOutcome::OpenFailed &&
          pathBelongsTo(table_, entry.path, kind)) {
        err << "zrctl: " << describeOpenError(entry.openError, entry.path) << "\n";
        return nullptr;
      }
    }
    err << "zrctl: no " << commandWord(kind) << " is attached\n";
    return nullptr;
  }
  const hid::DeviceSlot& slot = slots_[static_cast<std::size_t>(found)];
  auto opened = std::make_unique<OpenedLink>(*transport_, slot, found);
  // Timeouts from the hooks are applied before the interface is opened.
  if (linkTimeouts_) {
    opened->link().setTimeouts(*linkTimeouts_);
  }
  const bool receiver = isReceiverType(slot.deviceType);
  if (!opened->link().openInterface(slot.devicePath,
                                    receiver ? protocol::kLinkReceiver : protocol::kLinkCable)) {
    const hid::HidDevice& device =
        receiver ? opened->link().receiverDevice() : opened->link().cableDevice();
    err << "zrctl: " << describeOpenError(device.lastOpenError(), slot.devicePath) << "\n";
    return nullptr;
  }
  exitCode = kExitOk;
  return opened;
}

// kResultNoReply and kResultWriteFailed are refined by the I/O status; every other code uses
// describeResult. Each text ends with the numeric code. For example, kResultWriteFailed with
// Timeout gives "the request could not be written to the device (the write timed out) (result N)".
std::string DeviceSession::describeFailure(int32_t result, hid::IoStatus ioStatus) {
  std::string reason;
  switch (result) {
    case protocol::kResultNoReply:
      switch (ioStatus) {
        case hid::IoStatus::Timeout:
          reason = "the device did not answer in time";
          break;
        case hid::IoStatus::Disconnected:
          reason = "the device was disconnected";
          break;
        case hid::IoStatus::Cancelled:
          reason = "the exchange was cancelled";
          break;
        default:
          reason = "the device gave no matching reply";
          break;
      }
      break;
    case protocol::kResultWriteFailed:
      reason = "the request could not be written to the device";
      if (ioStatus == hid::IoStatus::Disconnected) {
        reason += " (it was disconnected)";
      } else if (ioStatus == hid::IoStatus::Timeout) {
        reason += " (the write timed out)";
      }
      break;
    default:
      reason = protocol::describeResult(result);
      break;
  }
  return reason + " (result " + std::to_string(result) + ")";
}

// Names only the node part of the path; any other error value gets the generic "cannot open".
std::string DeviceSession::describeOpenError(hid::OpenError error, const std::string& path) {
  const std::string node = nodeOf(path);
  switch (error) {
    case hid::OpenError::PermissionDenied:
      return "permission denied opening " + node +
             "; install the udev rule data/udev/70-zr-keyboard.rules into /etc/udev/rules.d/ "
             "(then: sudo udevadm control --reload && sudo udevadm trigger) and re-plug the "
             "device";
    case hid::OpenError::NotFound:
      return "the device at " + node + " is gone";
    default:
      return "cannot open " + node;
  }
}

}  // namespace zr::cli

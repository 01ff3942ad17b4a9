// zrctl watch: runs the device manager and prints what happens to the devices — arrivals,
// removals, link states, sync codes and failures — as it happens, until the time given with
// --for has passed or the user interrupts (SIGINT, SIGTERM).

#include <chrono>
#include <cstdio>
#include <iomanip>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "cli/run_time.h"
#include "cli/timed_lines.h"
#include "core/devices/device_manager.h"
#include "core/devices/model_factories.h"

namespace zr::cli {
namespace {

// Prints one line per event, with the time since the start.
class WatchPrinter : public devices::DeviceObserver {
 public:
  // Turns each DeviceObserver callback into one line through TimedLines, led by an event word
  // padded to a fixed width so the slot, kind and path columns line up. Sync codes are shown as
  // four hex digits. runWatch accepts only --for SECONDS and creates the InterruptWait before any
  // thread exists. It then opens a DeviceSession and builds a DeviceManager on the session's
  // transport, table and arrival monitor, with the built-in models registered. It starts the
  // manager, blocks in the wait for the given seconds or until interrupted, then stops the manager
  // and returns 0.
  explicit WatchPrinter(std::ostream& out) : lines_(out) {}

  void onDeviceArrived(int slotIndex, const hid::DeviceSlot& slot) override {
    print("arrived  slot " + std::to_string(slotIndex) + "  " + describe(slot));
  }
  void onDeviceRemoved(int slotIndex, const hid::DeviceSlot& slot) override {
    print("removed  slot " + std::to_string(slotIndex) + "  " + describe(slot));
  }
  void onFirstScanDone() override { print("scan complete"); }
  void onLinkState(devices::CTarvixUSBDevice& model, int /*pageIndex*/, int state) override {
    print("link     " + model.kindName() + (state != 0 ? "  up" : "  down"));
  }
  void onConnectionChanged(devices::CTarvixUSBDevice& model, bool receiver) override {
    print("link     " + model.kindName() +
          (receiver ? "  now through the receiver" : "  now on the cable"));
  }
  void onSyncCode(devices::CTarvixUSBDevice& model, uint16_t code) override {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(code));
    print("sync     " + model.kindName() + "  " + hex);
  }
  void onOperationFailed(devices::CTarvixUSBDevice* model, std::string_view operation,
                         int32_t result, std::string_view reason) override {
    print("failed   " + (model != nullptr ? model->kindName() + "  " : std::string()) +
          std::string(operation) + ": " + std::string(reason) + " (result " +
          std::to_string(result) + ")");
  }

 private:
  static std::string describe(const hid::DeviceSlot& slot) {
    return std::string(slotKindName(slot.deviceType)) +
           (slot.role == hid::kRoleAuxiliary ? "  auxiliary  " : "  command  ") + slot.devicePath;
  }
  void print(const std::string& line) { lines_.print(line); }

  TimedLines lines_;
};

int runWatch(Invocation& call) {
  std::optional<double> seconds;
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    const std::string& arg = call.args[i];
    if (arg == "--for" && i + 1 < call.args.size()) {
      seconds = parseRunSeconds(call.args[++i]);
      if (!seconds) {
        call.err << "watch: --for needs a number of seconds, not \"" << call.args[i] << "\"\n";
        return kExitUsage;
      }
    } else {
      call.err << "watch: unexpected argument \"" << arg << "\" (usage: watch [--for SECONDS])\n";
      return kExitUsage;
    }
  }

  // Before any thread starts, so that every thread leaves the signals to the wait below.
  InterruptWait interrupts;
  int exitCode = kExitOk;
  std::unique_ptr<DeviceSession> session = DeviceSession::create(call.options, call.err, exitCode);
  if (!session) {
    return exitCode;
  }
  WatchPrinter printer(call.out);
  devices::DeviceManagerOptions options;
  options.arrivals = session->arrivals();
  devices::DeviceManager manager(session->transport(), session->table(), &printer, options);
  devices::registerBuiltInModels(manager);
  manager.start();
  interrupts.wait(seconds);
  manager.stop();
  return kExitOk;
}

}  // namespace

ZRCTL_COMMAND("watch", "watch [--for SECONDS]",
              "    Watch the supported devices and print, as they happen, every interface that\n"
              "    arrives or is removed (slot, kind, command or auxiliary interface, path),\n"
              "    link states of devices behind a receiver (up, down), the sync codes the\n"
              "    devices send (hex) and failed operations. Runs until SECONDS have passed\n"
              "    (decimals allowed) or until interrupted with Ctrl-C.\n",
              runWatch);

}  // namespace zr::cli

// zrctl defaults KIND: gives the selected profile the device's default settings back (the
// device section of the default profile; the profile keeps its name and identifier) and writes
// them to the device.

#include <ostream>
#include <string>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "cli/kind_argument.h"
#include "cli/model_session.h"
#include "core/devices/profile_application.h"
#include "core/protocol/result_codes.h"
#include "core/util/device_kind.h"

namespace zr::cli {
namespace {

constexpr std::string_view kCommand = "zrctl defaults";
constexpr std::string_view kUsage = "usage: zrctl defaults KIND\n";

int runDefaults(Invocation& call) {
  const auto kind = singleKindArgument(call, kCommand, kUsage);
  if (!kind) {
    return kExitUsage;
  }
  int exit = kExitOk;
  auto session = ModelSession::open(call, kCommand, *kind, exit);
  if (!session) {
    return exit;
  }
  devices::CTarvixUSBDevice& model = session->model();
  if (model.loadProfile() != protocol::kResultOk) {
    return session->failed(call.err, "the profile could not be loaded; nothing was changed");
  }
  if (model.restoreDefaults() != protocol::kResultOk) {
    return session->failed(call.err, "the defaults could not be stored in the profile");
  }
  // Everything the defaults cover goes to the device: settings, macros the keys play, keys.
  const devices::ApplyOutcome outcome = devices::applyProfile(model);
  if (!outcome.ok()) {
    return session->failed(call.err, "the defaults were saved in the profile but not written: " +
                                         devices::describeOutcome(outcome));
  }
  call.out << "restored the defaults in the selected " << zr::commandWord(*kind)
           << " profile; saved and written to the " << zr::commandWord(*kind) << "\n";
  return kExitOk;
}

}  // namespace

ZRCTL_COMMAND("defaults", "defaults KIND",
              "Gives the selected profile of a device kind the device's default settings back\n"
              "(lighting, keys and the kind's other settings from the default profile; the\n"
              "profile keeps its name), saves it and writes it to the attached device.\n"
              "KIND is keyboard, mouse, pad or headset.\n",
              runDefaults);

}  // namespace zr::cli

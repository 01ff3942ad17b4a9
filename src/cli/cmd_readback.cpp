// zrctl readback KIND: reads the device's current settings into the selected profile (which is
// saved) and prints them.

#include <ostream>
#include <string>

#include <json/value.h>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "cli/model_session.h"
#include "core/devices/keyboard_device.h"
#include "core/devices/model_files.h"
#include "core/profiles/profile_data.h"
#include "core/protocol/result_codes.h"

namespace zr::cli {
namespace {

// Passed as the command name to singleKindArgument and ModelSession::open, which put it in front
// of their messages.
constexpr std::string_view kCommand = "zrctl readback";
constexpr std::string_view kUsage = "usage: zrctl readback KIND\n";

// Any nonzero flag prints "on", so a flag stored as 2 prints "on" rather than "2".
std::string onOff(unsigned flag) {
  return flag != 0 ? "on" : "off";
}

// The integer members of the profile's "SystemStages", as "name value" pairs.
void printSystemStages(std::ostream& out, const devices::CTarvixUSBDevice& model) {
  // The profile is read again from disk rather than from the model, so this shows what the save
  // wrote. Each failure prints nothing and the error text is dropped: paths that cannot be
  // resolved, a profile that will not load, or a "SystemStages" value that is not an object.
  std::string error;
  const auto paths = devices::resolveModelPaths(model, &error);
  if (!paths) {
    return;
  }
  profiles::CBasicProfiledata data(paths->defaults);
  if (!data.LoadProfile(paths->profile)) {
    return;
  }
  const Json::Value& stages = data.Section()["SystemStages"];
  if (!stages.isObject()) {
    return;
  }
  std::string line;
  // Members that are not integers are skipped. The rest are joined in the order getMemberNames
  // gives. For example {"Rate": "x", "Stage": 2, "Dpi": 800} prints "system: Dpi 800, Stage 2".
  for (const std::string& name : stages.getMemberNames()) {
    if (stages[name].isIntegral()) {
      line += (line.empty() ? "" : ", ") + name + " " + std::to_string(stages[name].asInt64());
    }
  }
  if (!line.empty()) {
    out << "system: " << line << "\n";
  }
}

// The profile is loaded before onSyncRequest reads the device, and a failed read-back is reported
// with the profile unchanged. Only after a successful read-back is anything printed.
int runReadback(Invocation& call) {
  // A missing or unknown KIND yields nothing here, and the command ends with the usage exit code.
  const auto kind = singleKindArgument(call, kCommand, kUsage);
  if (!kind) {
    return kExitUsage;
  }
  int exit = kExitOk;
  // On failure open has already set exit, and that value is returned as it stands.
  auto session = ModelSession::open(call, kCommand, *kind, exit);
  if (!session) {
    return exit;
  }
  devices::CTarvixUSBDevice& model = session->model();
  if (model.loadProfile() != protocol::kResultOk) {
    return session->failed(call.err, "the profile could not be loaded");
  }
  if (model.onSyncRequest() != protocol::kResultOk) {
    return session->failed(call.err,
                           "the settings could not be read back; the profile is unchanged");
  }
  // Only the pad and the headset reach this branch. For the keyboard and the mouse, the existing
  // comment says the model stores and saves the read-back itself.
  if (*kind != DeviceKind::Keyboard && *kind != DeviceKind::Mouse) {
    // The pad's and the headset's read-back only updates the model's lighting: the command
    // puts it into the profile and saves it, as the keyboard and the mouse do themselves.
    model.setLightingRecord(model.lightInfo());
    if (model.saveProfile() != protocol::kResultOk) {
      return session->failed(call.err,
                             "the settings were read back but the profile could not be saved");
    }
  }
  // Taken after the read-back, so it shows the values just read from the device.
  const profiles::LightInfoRecord light = model.lightInfo();
  // Only the keyboard model has the hardware-profile and system flags. Every other kind prints its
  // RGB colour and the integer system stages found in its saved profile.
  if (auto* keyboard = dynamic_cast<devices::CTarvixKeyboardDevice*>(&model)) {
    const profiles::KeyboardSystemSettings system = keyboard->systemSettings();
    call.out << "active hardware profile: " << keyboard->activeHardwareProfile() << "\n";
    // int{} makes byte-sized fields print as numbers rather than as characters.
    call.out << "lighting: mode " << int{light.mode} << ", brightness " << int{light.brightness}
             << ", speed " << int{light.speed} << ", direction " << int{light.direction}
             << ", multicolour " << onOff(light.multiColor) << ", ZZCCLedMode "
             << int{light.zzccLedMode} << ", custom group " << int{light.customGroup} << "\n";
    call.out << "system: Windows key lock " << onOff(system.winFlag) << ", W flag "
             << onOff(system.wFlag) << ", 6-key mode " << onOff(system.key6Flag) << "\n";
  } else {
    call.out << "lighting: mode " << int{light.mode} << ", brightness " << int{light.brightness}
             << ", speed " << int{light.speed} << ", direction " << int{light.direction}
             << ", multicolour " << onOff(light.multiColor) << ", colour " << int{light.red} << ","
             << int{light.green} << "," << int{light.blue} << "\n";
    printSystemStages(call.out, model);
  }
  // The id of the profile that was loaded, read back into and saved.
  call.out << "saved in profile " << model.profileId() << "\n";
  return kExitOk;
}

}  // namespace

// Registers runReadback under the word "readback", with its synopsis and help text.
ZRCTL_COMMAND("readback", "readback KIND",
              "Reads the current settings from the attached device into the selected profile\n"
              "of the kind (which is saved) and prints them. KIND is keyboard, mouse, pad or\n"
              "headset.\n",
              runReadback);

}  // namespace zr::cli

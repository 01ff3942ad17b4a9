// zrctl sync: gives every attached device the lighting of one of them ("apply to all") and runs
// the synchronised effect on all of them until the time given with --for has passed or the user
// interrupts.

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "cli/lighting_run.h"
#include "cli/model_session.h"
#include "core/lighting/sync_lighting.h"
#include "core/protocol/result_codes.h"

namespace zr::cli {
namespace {

// Messages begin "sync:".
constexpr std::string_view kCommand = "sync";
constexpr std::string_view kUsage = "usage: zrctl sync [--from KIND] [--for SECONDS]\n";

// The "?" is returned only for a value outside the five listed effects.
std::string_view effectName(lighting::SyncEffect effect) {
  switch (effect) {
    case lighting::SyncEffect::Breathing:
      return "breathing";
    case lighting::SyncEffect::Static:
      return "static";
    case lighting::SyncEffect::Flash:
      return "flash";
    case lighting::SyncEffect::Spectrum:
      return "spectrum cycle";
    case lighting::SyncEffect::Off:
      return "off";
  }
  return "?";
}

// Its order sets the order of modesWithCommonEffect's list, and its first entry is the effect
// whose mode is suggested.
constexpr std::array<lighting::SyncEffect, 5> kSyncEffects = {
    lighting::SyncEffect::Breathing, lighting::SyncEffect::Static, lighting::SyncEffect::Flash,
    lighting::SyncEffect::Spectrum, lighting::SyncEffect::Off};

// "6 (breathing), 5 (static), ... and 28 (off)": the light modes of a model's kind that have a
// common effect; empty for a kind outside the table.
std::string modesWithCommonEffect(const devices::CTarvixUSBDevice& model) {
  const std::optional<DeviceKind> kind = model.kind();
  if (!kind) {
    return "";
  }
  std::vector<std::string> items;
  for (lighting::SyncEffect effect : kSyncEffects) {
    if (const auto mode = lighting::syncModeFor(*kind, effect)) {
      items.push_back(std::to_string(int{*mode}) + " (" + std::string(effectName(effect)) + ")");
    }
  }
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  }
  return text;
}

// Only the first effect, breathing, is looked up. A kind without a breathing mode, or a model
// without a kind, gives 0 rather than a later effect's mode.
int firstModeWithCommonEffect(const devices::CTarvixUSBDevice& model) {
  const std::optional<DeviceKind> kind = model.kind();
  const auto mode = kind ? lighting::syncModeFor(*kind, kSyncEffects[0]) : std::nullopt;
  return mode ? int{*mode} : 0;
}

// The command-line name of a model's kind.
std::string_view commandKindOf(const devices::CTarvixUSBDevice& model) {
  const std::optional<DeviceKind> kind = model.kind();
  return kind ? commandWord(*kind) : std::string_view("device");
}

// Options may come in any order. A repeated option keeps its last value.
int runSync(Invocation& call) {
  std::optional<double> seconds;
  std::optional<DeviceKind> from;
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    const std::string& arg = call.args[i];
    if (arg == "--for" && i + 1 < call.args.size()) {
      seconds = parseRunSeconds(call.args[++i]);
      if (!seconds) {
        call.err << kCommand << ": --for needs a number of seconds, not \"" << call.args[i]
                 << "\"\n"
                 << kUsage;
        return kExitUsage;
      }
    } else if (arg == "--from" && i + 1 < call.args.size()) {
      from = kindFromCommandWord(call.args[++i]);
      if (!from) {
        call.err << kCommand << ": unknown KIND \"" << call.args[i] << "\" (" << kKindChoices
                 << ")\n"
                 << kUsage;
        return kExitUsage;
      }
    } else {
      call.err << kCommand << ": unexpected argument \"" << arg << "\"\n" << kUsage;
      return kExitUsage;
    }
  }

  InterruptWait interrupts;  // before any thread starts
  int exitCode = kExitOk;
  std::unique_ptr<LightingRun> run = LightingRun::start(call, kCommand, exitCode);
  if (!run) {
    return exitCode;
  }
  const std::vector<devices::CTarvixUSBDevice*> models = run->attachedModels();
  // The outer loop skips every kind but --from's, and every kind once a source is found. Within a
  // kind, the first model in attachedModels order wins. For example, with a mouse and a pad
  // attached and no --from, the mouse is the source.
  devices::CTarvixUSBDevice* source = nullptr;
  // The source: the kind asked for, else the first attached in the order keyboard, mouse, pad,
  // headset.
  for (DeviceKind kind : kAllDeviceKinds) {
    if ((from && kind != *from) || source != nullptr) {
      continue;
    }
    for (devices::CTarvixUSBDevice* model : models) {
      if (model->kind() == kind) {
        source = model;
        break;
      }
    }
  }
  if (source == nullptr) {
    call.err << kCommand << ": "
             << (from ? "no " + std::string(commandWord(*from)) + " is attached"
                      : std::string("no device is attached"))
             << "\n";
    // Attach failures are printed too, since they may explain why the device is missing.
    for (const std::string& failure : run->failures()) {
      call.err << kCommand << ": " << failure << "\n";
    }
    return kExitFailed;
  }

  // An outcome without an effect means the source's mode has no common effect and no device was
  // changed.
  const devices::LightingDriver::SyncOutcome outcome = run->driver().applyToAll(*source, models);
  if (!outcome.effect) {
    const std::string_view kind = commandKindOf(*source);
    call.err << kCommand << ": light mode " << int{source->lightInfo().mode} << " of the " << kind
             << " has no common effect on all devices; nothing was changed\n";
    const std::string modes = modesWithCommonEffect(*source);
    if (!modes.empty()) {
      call.err << kCommand << ": the " << kind << "'s modes with one are " << modes
               << "; choose one first, e.g. zrctl lighting " << kind << " --mode "
               << firstModeWithCommonEffect(*source) << "\n";
    }
    // Another attached device may already be in a mode that has one.
    for (devices::CTarvixUSBDevice* model : models) {
      const std::optional<DeviceKind> modelKind = model->kind();
      const uint8_t mode = model->lightInfo().mode;
      const auto effect = modelKind ? lighting::syncEffectForMode(*modelKind, mode) : std::nullopt;
      if (model != source && effect) {
        call.err << kCommand << ": the " << commandKindOf(*model) << " is in mode " << int{mode}
                 << " (" << effectName(*effect) << "), which has one: zrctl sync --from "
                 << commandKindOf(*model) << "\n";
        break;
      }
    }
    return kExitFailed;
  }
  call.out << "sync: " << effectName(*outcome.effect) << " from the " << commandKindOf(*source)
           << "\n";
  // Only a failed write makes the exit code kExitFailed. A profile that was not saved is only
  // shown.
  bool allWritten = true;
  for (const devices::LightingDriver::SyncWrite& write : outcome.writes) {
    const bool ok = write.written == protocol::kResultOk;
    allWritten = allWritten && ok;
    // record[0] is printed as the light mode each device received for the common effect.
    call.out << "  " << commandKindOf(*write.model) << ": light mode " << int{write.record[0]}
             << (write.saved == protocol::kResultOk ? ", saved" : ", not saved")
             << (ok ? ", written" : ", NOT written") << "\n";
  }
  if (!allWritten) {
    for (const std::string& failure : run->failures()) {
      call.err << kCommand << ": " << failure << "\n";
    }
  }
  // The effect keeps running during the wait. The exit code then reflects the writes, not how the
  // wait ended.
  call.out << "running the synchronised effect";
  if (seconds) {
    call.out << " for " << *seconds << " s\n";
  } else {
    call.out << " until interrupted\n";
  }
  call.out << std::flush;
  interrupts.wait(seconds);
  return allWritten ? kExitOk : kExitFailed;
}

}  // namespace

// Registers runSync under the word "sync".
ZRCTL_COMMAND("sync", "sync [--from KIND] [--for SECONDS]",
              "    Apply one device's lighting to every attached device and show one effect in\n"
              "    step on all of them. The source is the KIND given with --from (keyboard,\n"
              "    mouse, pad or headset), else the first attached of these. Its light mode\n"
              "    becomes the common effect (breathing, static, flash, spectrum cycle or off);\n"
              "    every device gets its own mode for it with the source's brightness, speed,\n"
              "    direction and colour, saved in its selected profile and written to it. The\n"
              "    effect then runs on the computer until SECONDS have passed (decimals\n"
              "    allowed) or until interrupted with Ctrl-C. A light mode without a common\n"
              "    effect changes nothing.\n",
              runSync);

}  // namespace zr::cli

// zrctl profile ...: the named profiles of a device kind in the user data folder.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/command_registry.h"
#include "cli/index_argument.h"
#include "cli/kind_argument.h"
#include "core/keys/key_code.h"
#include "core/keys/key_code_text.h"
#include "core/lighting/light_mode_names.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/lighting_files.h"
#include "core/profiles/profile_data.h"
#include "core/profiles/profile_list.h"

namespace zr::cli {
namespace {

namespace fs = std::filesystem;
using profiles::ProfileList;
using profiles::ProfileResult;

constexpr std::string_view kUsage =
    "usage: zrctl profile list KIND\n"
    "       zrctl profile show KIND\n"
    "       zrctl profile select KIND NAME|INDEX\n"
    "       zrctl profile create KIND\n"
    "       zrctl profile copy KIND\n"
    "       zrctl profile rename KIND NEWNAME\n"
    "       zrctl profile delete KIND\n"
    "       zrctl profile reset KIND\n"
    "       zrctl profile import KIND FILE\n"
    "       zrctl profile export KIND FILE\n";

// Writes the problem and the whole usage text to stderr and gives the usage exit code.
int usage(Invocation& call, std::string_view problem) {
  call.err << "zrctl profile: " << problem << "\n" << kUsage;
  return kExitUsage;
}

// Reports where an unreadable profile file was moved, if one was.
void noteKept(Invocation& call, const std::optional<fs::path>& kept) {
  if (kept) {
    call.err << "zrctl profile: an unreadable file was kept as " << kept->string() << "\n";
  }
}

void printNotes(Invocation& call, const ProfileResult& result) {
  for (const std::string& note : result.notes) {
    call.err << "zrctl profile: " << note << "\n";
  }
}

// Reports a result: notes on stderr, and exit 1 with the reason when it was refused or done
// only in part.
int finish(Invocation& call, const ProfileResult& result, std::string_view done) {
  // The kept-file path is printed only when there are no notes.
  printNotes(call, result);
  if (result.notes.empty()) {
    noteKept(call, result.keptCorrupt);
  }
  if (!result) {
    call.err << "zrctl profile: " << result.reason << "\n";
    return kExitFailed;
  }
  // A non-empty reason on success is printed as a warning. The done text goes to stdout only on
  // success and only when it is not empty.
  if (!result.reason.empty()) {
    call.err << "zrctl profile: " << result.reason << "\n";
  }
  if (!done.empty()) {
    call.out << done << "\n";
  }
  return kExitOk;
}

std::string quoted(const std::string& name) {
  return "\"" + name + "\"";
}

// Gives an empty name when nothing is selected, that is, when the selected index is negative.
std::string selectedName(const ProfileList& list) {
  return list.SelectedIndex() < 0
             ? std::string()
             : list.Entries()[static_cast<std::size_t>(list.SelectedIndex())].name;
}

std::string rgb(int r, int g, int b) {
  return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
}

std::string onOff(int flag) {
  return flag != 0 ? "on" : "off";
}

std::string codeName(std::uint32_t code) {
  return keys::keyCodeName(keys::KeyFunctionCode::fromInteger(code));
}

// ---- show ----

void showLighting(Invocation& call, profiles::CBasicProfiledata& data, DeviceKind kind) {
  // The mode name comes from the default light table row for this kind. It is left out when there
  // is no default light file or the mode lies past the table; for example, mode 3 in a three-mode
  // table gets no name.
  const profiles::LightInfoRecord light = data.GetLightInfo();
  std::string modeName;
  if (auto file = profiles::defaultLightFilePath()) {
    const auto table = profiles::loadDefaultLight(*file, lightingRow(kind));
    if (light.mode < table.modes.size()) {
      modeName = " (" + lighting::lightModeEnglishName(table.modes[light.mode].nameId) + ")";
    }
  }
  call.out << "lighting: mode " << int{light.mode} << modeName << ", brightness "
           << int{light.brightness} << ", speed " << int{light.speed} << ", direction "
           << int{light.direction} << ", multicolour " << onOff(light.multiColor) << ", colour "
           << rgb(light.red, light.green, light.blue) << "\n";
}

void showKeys(Invocation& call, const profiles::KeyList& keys, std::string_view what) {
  // Counts keys whose current code differs from the default, and lists only those keys.
  std::size_t changed = 0;
  for (const auto& key : keys) {
    changed += key.currentCode() != key.defaultCode() ? 1 : 0;
  }
  call.out << what << "s: " << keys.size() << " (" << changed << " changed)\n";
  for (const auto& key : keys) {
    if (key.currentCode() != key.defaultCode()) {
      call.out << "  " << what << " " << key.keyIndex() << ": " << codeName(key.currentCode())
               << " (default " << codeName(key.defaultCode()) << ")\n";
    }
  }
}

void showKeyboard(Invocation& call, profiles::CKeyboardProfiledata& data) {
  const auto light = data.GetLightInfo();
  call.out << "keyboard lighting: ZZCC mode " << int{light.zzccLedMode} << ", custom group "
           << int{light.customGroup} << "\n";
  const auto audio = data.GetAudioLightInfo();
  call.out << "music lighting: mode " << int{audio.audioMode} << ", background "
           << rgb(audio.backRed, audio.backGreen, audio.backBlue) << ", foreground "
           << rgb(audio.foreRed, audio.foreGreen, audio.foreBlue) << ", seven colours "
           << onOff(audio.sevenColors) << ", colour type " << int{audio.colorType} << "\n";
  // The system settings are decoded from the stored words before being printed.
  const auto system = profiles::KeyboardSystemSettings::fromWords(data.GetSystemStages());
  call.out << "system: repeat delay " << system.repeatDelay << ", repeat rate " << system.repeat
           << ", polling rate " << system.pollingRate << ", 6-key mode " << onOff(system.key6Flag)
           << ", Windows key lock " << onOff(system.winFlag) << ", W flag " << onOff(system.wFlag)
           << "\n";
  showKeys(call, data.GetKeyList(), "key");
}

void showMouse(Invocation& call, profiles::CMouseProfiledata& data) {
  const auto stages = data.GetDpiStages();
  // The active stage is shown 1-based: stage 0 prints as "active 1", matching the numbering of the
  // list below.
  call.out << "DPI stages: " << stages.size() << ", active " << data.GetActiveStage() + 1 << "\n";
  for (std::size_t i = 0; i < stages.size(); ++i) {
    const auto& s = stages[i];
    call.out << "  " << (i + 1) << ": " << (s.enabled ? "enabled" : "disabled") << ", X " << s.x
             << ", Y " << s.y << (s.separateXY ? " (separate)" : "") << ", colour "
             << rgb(s.red, s.green, s.blue) << "\n";
  }
  const auto system = profiles::MouseSystemSettings::fromWords(data.GetSystemStages());
  call.out << "report rate: " << system.reportRate << "\n";
  call.out << "pointer: speed " << system.mouseSpeed << ", precision "
           << onOff(system.pointerPrecision) << ", double-click " << system.doubleClickTime
           << ", wheel lines " << system.wheelLines << ", scroll by page "
           << onOff(system.scrollPage) << "\n";
  const auto corrections = data.GetCorrectList();
  // With no chosen correction the output reads "none".
  const auto* chosen = profiles::chosenCorrection(corrections);
  call.out << "lift-off correction: " << (chosen ? chosen->name : std::string("none")) << "\n";
  showKeys(call, data.GetKeyList(), "button");
}

void showHeadset(Invocation& call, profiles::CRi6533Profiledata& data) {
  const auto audio = data.GetAudioSettings();
  call.out << "voice effect: " << onOff(audio.magicEnable) << ", type " << audio.magicType << "\n";
  call.out << "microphone: " << onOff(audio.micInSelect) << ", level " << audio.micInValue
           << "; monitoring " << onOff(audio.micMonitorSelect) << ", level "
           << audio.micMonitorValue << "\n";
  const auto names = data.GetCustomEqNames();
  std::vector<int> bands;
  // For a custom equaliser, a negative index is clamped to 0. An index past the name list prints
  // as a number, but its bands are still requested with that index.
  if (audio.eqType == profiles::kCustomEqType) {
    const auto index = static_cast<std::size_t>(std::max(0, audio.customEqSelectIndex));
    call.out << "equaliser: custom "
             << (index < names.size() ? quoted(names[index]) : std::to_string(index)) << "\n";
    bands = data.GetCustomEq(index);
  } else {
    call.out << "equaliser: preset " << audio.eqType << "\n";
    bands = data.GetEqPreset(audio.eqType);
  }
  call.out << "bands:";
  for (int band : bands) {
    call.out << " " << band;
  }
  call.out << "\ncustom equalisers: " << names.size() << "\n";
  for (std::size_t i = 0; i < names.size(); ++i) {
    call.out << "  " << (i + 1) << ": " << names[i] << "\n";
  }
}

// All four data objects are built from the kind's default profile path, and a pointer picks the
// one matching the kind. The pad uses the basic data and shows only its lighting.
int show(Invocation& call, ProfileList& list) {
  const fs::path path = list.CurrentProfilePath();
  const DeviceKind kind = list.Kind();
  const fs::path defaultPath = profiles::defaultProfilePath(kind).value_or(fs::path());
  profiles::CBasicProfiledata basic(defaultPath);
  profiles::CKeyboardProfiledata keyboard(defaultPath);
  profiles::CMouseProfiledata mouse(defaultPath);
  profiles::CRi6533Profiledata headset(defaultPath);
  profiles::CBasicProfiledata* data = &basic;
  switch (kind) {
    case DeviceKind::Keyboard:
      data = &keyboard;
      break;
    case DeviceKind::Mouse:
      data = &mouse;
      break;
    case DeviceKind::Headset:
      data = &headset;
      break;
    case DeviceKind::MousePad:
      break;
  }
  // The path is set on the data before loading. A failed load is fatal, while an error text with a
  // successful load is only a warning.
  data->SetProfilePath(path);
  const auto loaded = data->LoadProfile(path);
  noteKept(call, loaded.keptCorrupt);
  if (!loaded) {
    call.err << "zrctl profile: " << loaded.error << "\n";
    return kExitFailed;
  }
  if (!loaded.error.empty()) {
    call.err << "zrctl profile: " << loaded.error << "\n";
  }
  call.out << "profile: " << selectedName(list) << " (" << list.CurrentUuid() << ")\n";
  call.out << "file: " << path.string() << "\n";
  showLighting(call, *data, kind);
  switch (kind) {
    case DeviceKind::Keyboard:
      showKeyboard(call, keyboard);
      break;
    case DeviceKind::Mouse:
      showMouse(call, mouse);
      break;
    case DeviceKind::Headset:
      showHeadset(call, headset);
      break;
    case DeviceKind::MousePad:
      break;
  }
  return kExitOk;
}

// ---- the command ----

int runProfile(Invocation& call) {
  const auto& args = call.args;
  if (args.empty()) {
    return usage(call, "no subcommand given");
  }
  const std::string& sub = args[0];
  // Each subcommand takes exactly KIND plus words more arguments.
  struct Shape {
    std::string_view name;
    std::size_t words;  // after KIND
  };
  constexpr Shape kShapes[] = {{"list", 0},   {"show", 0},   {"select", 1}, {"create", 0},
                               {"copy", 0},   {"rename", 1}, {"delete", 0}, {"reset", 0},
                               {"import", 1}, {"export", 1}};
  const Shape* shape = nullptr;
  // The names are distinct, so at most one shape matches.
  for (const auto& s : kShapes) {
    if (s.name == sub) {
      shape = &s;
    }
  }
  if (shape == nullptr) {
    return usage(call, "unknown subcommand '" + sub + "'");
  }
  // The argument count is the subcommand and KIND plus the extra words; "select keyboard Gaming"
  // has 3 = 1 + 2.
  if (args.size() != shape->words + 2) {
    return usage(call, "profile " + sub + " takes " +
                           (shape->words == 0 ? std::string("KIND") : "KIND and one more word"));
  }
  const auto kind = kindFromCommandWord(args[1]);
  if (!kind) {
    return usage(call, "KIND must be " + std::string(kKindChoices) + ", not '" + args[1] + "'");
  }
  // Empty for subcommands that take no extra word.
  const std::string argument = shape->words == 1 ? args[2] : std::string();

  std::string error;
  const auto folder = profiles::userDeviceFolder(*kind, &error);
  if (!folder) {
    call.err << "zrctl profile: " << error << "\n";
    return kExitFailed;
  }
  // Without a default profile path the list gets an empty path.
  ProfileList list(*kind, *folder, profiles::defaultProfilePath(*kind).value_or(fs::path()));
  const ProfileResult loaded = list.Load();
  // The load result is reported as finish reports results: notes first, the kept file only when
  // there are no notes, and the reason as an error or a warning.
  printNotes(call, loaded);
  if (loaded.notes.empty()) {
    noteKept(call, loaded.keptCorrupt);
  }
  if (!loaded) {
    call.err << "zrctl profile: " << loaded.reason << "\n";
    return kExitFailed;
  }
  if (!loaded.reason.empty()) {
    call.err << "zrctl profile: " << loaded.reason << "\n";
  }

  if (sub == "list") {
    // Profiles are numbered from 1, with '*' on the selected one.
    for (std::size_t i = 0; i < list.Count(); ++i) {
      call.out << (static_cast<int>(i) == list.SelectedIndex() ? "* " : "  ") << (i + 1) << "  "
               << list.Entries()[i].name << "\n";
    }
    return kExitOk;
  }
  if (sub == "show") {
    return show(call, list);
  }
  if (sub == "select") {
    // A word that parseListIndex accepts is taken as a position. Only otherwise are names compared
    // with sameProfileName, and the first match wins.
    std::optional<std::size_t> index = parseListIndex(argument);
    if (!index) {
      for (std::size_t i = 0; i < list.Count() && !index; ++i) {
        if (profiles::sameProfileName(list.Entries()[i].name, argument)) {
          index = i;
        }
      }
    }
    if (!index) {
      call.err << "zrctl profile: there is no profile " << quoted(argument) << "\n";
      return kExitFailed;
    }
    const ProfileResult result = list.Select(static_cast<int>(*index));
    return finish(call, result, result ? "selected " + quoted(selectedName(list)) : "");
  }
  if (sub == "create" || sub == "copy") {
    // result.index names the new entry; it is read only when the result succeeded.
    const ProfileResult result = sub == "create" ? list.Create() : list.Copy();
    return finish(call, result,
                  result ? (sub == "create" ? "created " : "copied ") +
                               quoted(list.Entries()[static_cast<std::size_t>(result.index)].name)
                         : "");
  }
  if (sub == "rename") {
    // The old name is captured before the rename changes it.
    const std::string old = selectedName(list);
    const ProfileResult result = list.Rename(argument);
    return finish(call, result, "renamed " + quoted(old) + " to " + quoted(argument));
  }
  if (sub == "delete") {
    // The name is captured before deleting; afterwards selectedName gives the profile selected in
    // its place.
    const std::string old = selectedName(list);
    const ProfileResult result = list.Delete();
    return finish(
        call, result,
        result ? "deleted " + quoted(old) + "; selected " + quoted(selectedName(list)) : "");
  }
  if (sub == "reset") {
    const ProfileResult result = list.Reset();
    // The name is read after the reset, from the profile that remains selected.
    return finish(call, result, "reset " + quoted(selectedName(list)) + " to the defaults");
  }
  if (sub == "import") {
    const ProfileResult result = list.Import(argument);
    return finish(
        call, result,
        result ? "imported " + quoted(list.Entries()[static_cast<std::size_t>(result.index)].name)
               : "");
  }
  // export
  const ProfileResult result = list.Export(argument);
  return finish(call, result, "exported " + quoted(selectedName(list)) + " to " + argument);
}

ZRCTL_COMMAND("profile",
              "profile list|show|select|create|copy|rename|delete|reset|import|export KIND ...",
              "    the named profiles of a device kind (KIND: keyboard, mouse, pad, headset) in\n"
              "    the user data folder. list marks the selected profile with '*'; show prints\n"
              "    its settings; select takes a name or the number list shows; create, copy,\n"
              "    import and export act as the profile buttons do, rename, delete and reset act\n"
              "    on the selected profile. At most 50 profiles can be created; the last profile\n"
              "    cannot be deleted.\n",
              runProfile);

}  // namespace
}  // namespace zr::cli

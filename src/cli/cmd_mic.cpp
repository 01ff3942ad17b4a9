// zrctl mic headset: the headset microphone's noise suppression and echo cancellation, which
// the host's PipeWire server applies (the headset cannot). The switches are stored in the
// headset's profile; the program that keeps the processed microphone alive (the window or
// `zrctl audio run`) applies them.

#include <ostream>
#include <string>

#include "cli/command_registry.h"
#include "cli/headset_audio_session.h"
#include "platform/pipewire/headset_sound_opener.h"

namespace zr::cli {
namespace {

constexpr std::string_view kMicCommand = "zrctl mic";
constexpr std::string_view kMicUsage =
    "usage: zrctl mic headset show | noise on|off | echo on|off\n";

const char* onOff(bool on) {
  return on ? "on" : "off";
}

// Accepts exactly two shapes after the command word: "headset show", or "headset noise|echo
// on|off". It opens the headset audio, stores any switch in the headset's profile, prints the
// stored values, and then reports what the sound server is doing with the microphone.
int runMic(Invocation& call) {
  const std::vector<std::string>& a = call.args;
  if (a.empty() || a[0] != "headset") {
    return usageError(call, kMicCommand, kMicUsage, "only the headset has a microphone here");
  }
  // With only "headset" given, verb is empty; an empty verb matches none of the accepted words, so
  // it reaches the usage error below.
  const std::string verb = a.size() > 1 ? a[1] : "";
  const bool change = verb == "noise" || verb == "echo";
  // The word count is checked per verb. "headset show x" is rejected because show needs exactly 2
  // words, and "headset echo yes" is rejected because only on or off may follow.
  if (!(verb == "show" && a.size() == 2) &&
      !(change && a.size() == 3 && (a[2] == "on" || a[2] == "off"))) {
    return usageError(call, kMicCommand, kMicUsage, "expected show, noise on|off or echo on|off");
  }
  // openHeadsetAudio fills exit when it cannot open the audio, and that code is returned unchanged
  // below.
  int exit = kExitOk;
  // Stored only here: the processed microphone belongs to the program that keeps it alive.
  HeadsetAudioSession opened = openHeadsetAudio(call, kMicCommand, {}, exit);
  if (!opened.audio) {
    return exit;
  }
  if (change) {
    const bool on = a[2] == "on";
    // The setters report success only as 1. Any other value, 0 included, ends the command as a
    // refusal before anything is printed.
    const int32_t done = verb == "noise" ? opened.audio->setNoiseSuppression(on)
                                         : opened.audio->setEchoCancellation(on);
    if (done != 1) {
      return refusal(call, kMicCommand, "the headset's profile could not be saved");
    }
  }
  // The values are read back from the state after any change, so the output shows what the profile
  // now holds rather than what was asked for.
  const audio::MicProcessing stored = opened.audio->state().mic;
  call.out << "noise suppression: " << onOff(stored.noiseSuppression) << "\n"
           << "echo cancellation: " << onOff(stored.echoCancellation) << "\n";

  // The server connection in the control role is used only to read the host's sound state. When no
  // server can be started, the switches are reported as stored only and the command still
  // succeeds.
  platform::pipewire::SoundOptions options;
  options.role = platform::pipewire::FilterRole::Control;
  auto sound = platform::pipewire::startWithServer(options, std::nullopt);
  if (!sound) {
    call.out << "microphone: stored only (no PipeWire sound server runs here)\n";
    return kExitOk;
  }
  const audio::HostSoundState s = sound->state();
  // A missing echo-cancel module is checked first, so a system without it never reports
  // "processed" or "not processed".
  if (!s.micProcessingInstalled) {
    call.out << "microphone: stored only (this system has no echo-cancel module with WebRTC "
                "processing)\n";
  } else if (s.micApplied) {
    call.out << "microphone: processed as " << s.micName << "\n";
  } else {
    call.out << "microphone: not processed now\n";
  }
  // An empty default input name is printed as "none".
  call.out << "default input: " << (s.defaultInput.empty() ? "none" : s.defaultInput) << "\n";
  // The reminder that running programs keep their settings is printed only after noise or echo was
  // switched, not for show.
  if (change) {
    call.out << "stored in the headset's profile: the window and \"zrctl audio run\" apply it "
                "when they start (one running now keeps what it had)\n";
  }
  return kExitOk;
}

}  // namespace

ZRCTL_COMMAND("mic", "mic headset show|noise on|off|echo on|off",
              "    Show or switch the headset microphone's noise suppression and echo\n"
              "    cancellation, which this computer's PipeWire server applies where it has\n"
              "    the echo-cancel module: the microphone then reaches programs as \"ZR Headset\n"
              "    Microphone\", the default input while the headset's is. The switches are\n"
              "    stored in the headset's profile; the window and \"zrctl audio run\" apply\n"
              "    them when they start.\n",
              runMic);

}  // namespace zr::cli

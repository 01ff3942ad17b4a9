// zrctl audio run and zrctl eq headset: the headset's equaliser shaped on the host's PipeWire
// server. `audio run` keeps the filter alive with the headset profile's equaliser (and the
// microphone's processing, where switched on), as the window does; `eq headset` changes the gains
// of the filter such a program keeps alive.

#include <charconv>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "cli/command_registry.h"
#include "cli/headset_audio_session.h"
#include "cli/run_time.h"
#include "core/audio/headset_audio.h"
#include "platform/pipewire/headset_sound_opener.h"

namespace zr::cli {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kRunCommand = "zrctl audio";
constexpr std::string_view kRunUsage = "usage: zrctl audio run [--for SECONDS]\n";
constexpr std::string_view kEqCommand = "zrctl eq";
constexpr std::string_view kEqUsage =
    "usage: zrctl eq headset show | preset N | band B GAIN | off\n";

// band is a 0-based index into kBandFrequencies. A frequency of 1000 or more is shown in whole
// kHz, truncated, so 1500 would print "1 kHz".
std::string hz(int band) {
  const float f = audio::kBandFrequencies[static_cast<std::size_t>(band)];
  return f >= 1000 ? std::to_string(static_cast<int>(f / 1000)) + " kHz"
                   : std::to_string(static_cast<int>(f)) + " Hz";
}

// The whole text must be an integer, and empty text is rejected. std::from_chars reads "-6" but
// rejects "+6", so a positive gain is written without a sign.
std::optional<int> integerArgument(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// The equaliser line has three cases: not applied, applied and on, or applied but passing sound
// through. Microphone lines appear only when processing is applied. The not-installed note appears
// only when processing is neither applied nor installed.
void describe(std::ostream& out, const audio::HostSoundState& s) {
  out << "equaliser: "
      << (s.equaliserApplied
              ? (s.equaliserOn ? "applied to " : "off, passing through ") + s.filterName
              : std::string("not running"))
      << "\n";
  out << "default output: " << (s.defaultOutput.empty() ? "none" : s.defaultOutput) << "\n";
  if (s.micApplied) {
    out << "microphone: processed as " << s.micName << "\n";
    out << "default input: " << (s.defaultInput.empty() ? "none" : s.defaultInput) << "\n";
  } else if (!s.micProcessingInstalled) {
    out << "microphone: noise suppression and echo cancellation not installed here\n";
  }
}

int runAudio(Invocation& call) {
  std::optional<double> seconds;
  // The first argument must be "run"; everything after it is read as options.
  if (call.args.empty() || call.args[0] != "run") {
    return usageError(call, kRunCommand, kRunUsage, "expected \"run\"");
  }
  for (std::size_t i = 1; i < call.args.size(); ++i) {
    // "--for" takes the next argument as its value, and a later "--for" replaces an earlier one. A
    // trailing "--for" with no value falls through to the unexpected-argument error.
    if (call.args[i] == "--for" && i + 1 < call.args.size()) {
      seconds = parseRunSeconds(call.args[++i]);
      if (!seconds) {
        return usageError(call, kRunCommand, kRunUsage, "--for needs a number of seconds");
      }
    } else {
      return usageError(call, kRunCommand, kRunUsage,
                        "unexpected argument \"" + call.args[i] + "\"");
    }
  }
  // Before any thread starts, so that every thread leaves the signals to the wait below.
  InterruptWait interrupts;
  // openHeadsetAudio sets exit when it cannot open the audio, and that code is returned.
  int exit = kExitOk;
  HeadsetAudioSession opened =
      openHeadsetAudio(call, kRunCommand, &platform::pipewire::openHeadsetSound, exit);
  if (!opened.audio) {
    return exit;
  }
  audio::HeadsetAudio& audio = *opened.audio;
  audio::HeadsetAudioState state = audio.state();
  // The filters come up within moments of the adapter; say how they came up.
  const auto comingUp = [](const audio::HeadsetAudioState& st) {
    const audio::HostSoundState& h = st.host;
    // Something is still coming up when its device is present, it is not applied yet and it has no
    // failure. The microphone case also needs some processing switched on and installed.
    const bool equaliser = h.headsetOutput && !h.equaliserApplied && h.failure.empty();
    const bool mic = st.mic.any() && h.micProcessingInstalled && h.headsetInput && !h.micApplied &&
                     h.micFailure.empty();
    return st.hostShaping && (equaliser || mic);
  };
  // Polls at most 100 times at 20 ms, about two seconds, and stops early once nothing is still
  // coming up.
  for (int i = 0; i < 100 && comingUp(state); ++i) {
    std::this_thread::sleep_for(20ms);
    state = audio.state();
  }
  // Checked only after the wait, on the last state read.
  if (!state.hostShaping) {
    return refusal(call, kRunCommand,
                   "no PipeWire sound server runs here: the equaliser is stored only");
  }
  describe(call.out, state.host);
  call.out << "running until interrupted" << (seconds ? " or the time is up" : "") << "\n";
  call.out.flush();
  // Blocks until an interrupt arrives or the time is up. opened stays alive until the function
  // returns, so the filters run through the wait.
  interrupts.wait(seconds);
  return kExitOk;
}

int runEq(Invocation& call) {
  const std::vector<std::string>& a = call.args;
  if (a.empty() || a[0] != "headset") {
    return usageError(call, kEqCommand, kEqUsage, "only the headset has an equaliser here");
  }
  // A missing verb becomes empty and falls through to the usage error.
  const std::string verb = a.size() > 1 ? a[1] : "";
  std::optional<audio::BandGains> wanted;
  int band = -1;
  int gain = 0;
  // show and off need no arguments parsed here; off's gains are set only once the filter has
  // answered.
  if (verb == "show" && a.size() == 2) {
  } else if (verb == "off" && a.size() == 2) {
  } else if (verb == "preset" && a.size() == 3) {
    const std::optional<int> n = integerArgument(a[2]);
    // Checked against kPresetFirst and kPresetLast before presetBands is called.
    if (!n || *n < audio::kPresetFirst || *n > audio::kPresetLast) {
      return usageError(call, kEqCommand, kEqUsage, "N is a preset from 1 to 12");
    }
    audio::BandGains gains{};
    const audio::BandValues& values = audio::presetBands(*n);
    // Copies the preset's values into float gains, band by band.
    for (std::size_t k = 0; k < gains.size(); ++k) {
      gains[k] = static_cast<float>(values[k]);
    }
    wanted = gains;
  } else if (verb == "band" && a.size() == 4) {
    const std::optional<int> b = integerArgument(a[2]);
    const std::optional<int> g = integerArgument(a[3]);
    if (!b || *b < 1 || *b > audio::kBandCount) {
      return usageError(call, kEqCommand, kEqUsage, "B is a band from 1 (31 Hz) to 10 (16 kHz)");
    }
    if (!g || *g < audio::kBandMin || *g > audio::kBandMax) {
      return usageError(call, kEqCommand, kEqUsage, "GAIN is a whole number of dB from -20 to 20");
    }
    // Bands are given 1-based and stored 0-based, so band 3 is index 2.
    band = *b - 1;
    gain = *g;
  } else {
    return usageError(call, kEqCommand, kEqUsage, "expected show, preset N, band B GAIN or off");
  }

  platform::pipewire::SoundOptions options;
  // The server is opened in the Control role with no headset, and used only to read and set the
  // running filter's gains.
  options.role = platform::pipewire::FilterRole::Control;
  auto sound = platform::pipewire::startWithServer(options, std::nullopt);
  if (!sound) {
    return refusal(call, kEqCommand, "no PipeWire sound server runs here");
  }
  // A running filter is required; without one there is nothing to change.
  if (!sound->state().equaliserApplied) {
    return refusal(call, kEqCommand,
                   "no program keeps the headset's equaliser running: open the window or run "
                   "\"zrctl audio run\"");
  }
  // The current gains are read for every verb, and the call waits up to two seconds for an answer.
  std::optional<audio::BandGains> now = sound->gains(2s);
  if (!now) {
    return refusal(call, kEqCommand, "the equaliser filter did not answer");
  }
  // off sets every band to 0 dB. band copies the current gains and changes one, so setting band 3
  // to -6 leaves the other nine as they were. preset already holds its gains.
  if (verb == "off") {
    wanted = audio::BandGains{};
  } else if (band >= 0) {
    wanted = *now;
    (*wanted)[static_cast<std::size_t>(band)] = static_cast<float>(gain);
  }
  if (wanted) {
    sound->setEqualiser(wanted);
    // If the change is not confirmed within two seconds, the command fails.
    if (!sound->flush(2s)) {
      return refusal(call, kEqCommand, "the sound server did not take the change");
    }
    // The table then shows the gains that were sent, not gains read back from the filter.
    now = wanted;
  }
  for (int b = 0; b < audio::kBandCount; ++b) {
    char line[64];
    // Each line shows the 1-based band, its frequency and a signed gain with one decimal: a gain
    // of 6 prints "+6.0".
    std::snprintf(line, sizeof line, "band %2d %7s  %+5.1f dB\n", b + 1, hz(b).c_str(),
                  static_cast<double>((*now)[static_cast<std::size_t>(b)]));
    call.out << line;
  }
  // The state is read again after any change, so the summary shows the server as it is now.
  describe(call.out, sound->state());
  return kExitOk;
}

}  // namespace

// Registers "audio"; the help text describes what the running filters do and what is restored when
// the command ends.
ZRCTL_COMMAND("audio", "audio run [--for SECONDS]",
              "    Shape the headset's sound on this computer as the window does: while the\n"
              "    headset is connected and a PipeWire sound server runs, its profile's\n"
              "    equaliser runs as the output \"ZR Headset\" in front of the headset, which\n"
              "    is the default output while the headset is; the microphone's noise\n"
              "    suppression and echo cancellation (zrctl mic) run as the input \"ZR Headset\n"
              "    Microphone\". Runs until SECONDS have passed or until interrupted; the\n"
              "    filters and the default output and input go back then.\n",
              runAudio);

// Registers "eq"; the help text notes that a change affects only the running filter, not the
// stored settings.
ZRCTL_COMMAND("eq", "eq headset show|preset N|band B GAIN|off",
              "    Show or change the gains of the headset's equaliser running on this\n"
              "    computer (kept alive by the window or \"zrctl audio run\"): preset N (1-12),\n"
              "    band B (1 = 31 Hz ... 10 = 16 kHz) to GAIN dB (-20 to 20), or off (every\n"
              "    band at 0 dB). The change is for the running filter; the headset page's\n"
              "    settings are what the window applies at its next start.\n",
              runEq);

}  // namespace zr::cli

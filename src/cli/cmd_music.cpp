// zrctl music keyboard: music-driven lighting from what the computer plays. The audio comes from
// the sound server's capture of the default output; its spectrum and levels drive the keyboard's
// music modes on the computer, whose frames stream to the keyboard. Prints the band levels once
// a second.

#include <algorithm>
#include <charconv>
#include <iomanip>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "cli/lighting_run.h"
#include "cli/model_session.h"
#include "core/devices/keyboard_device.h"
#include "core/devices/music_colour.h"
#include "core/lighting/keyboard_animation.h"
#include "core/lighting/music_feed.h"
#include "core/profiles/records.h"
#include "core/protocol/packet.h"
#include "core/protocol/result_codes.h"
#include "platform/pulse/pulse_capture.h"

namespace zr::cli {
namespace {

constexpr std::string_view kCommand = "music";
constexpr std::string_view kUsage =
    "usage: zrctl music keyboard [--for SECONDS] [--mode 29|30] [--audio-mode 0-6]\n";
constexpr std::uint8_t kMusicMode = lighting::KeyboardAnimation::kMusicMode;
constexpr std::uint8_t kMusicColourMode = lighting::KeyboardAnimation::kMusicColourMode;
// Number of audio modes: --audio-mode accepts 0 to 6.
constexpr unsigned kAudioModes = 7;

// Writes the problem and the usage text to stderr and gives the usage exit code.
int usage(Invocation& call, const std::string& problem) {
  call.err << kCommand << ": " << problem << "\n" << kUsage;
  return kExitUsage;
}

// Accepts only a string made entirely of decimal digits that fits in unsigned. "29" gives 29; "",
// "2x", "-1", "30 " and values past the unsigned range give nullopt. The end check rejects
// trailing characters that from_chars would otherwise leave unread.
std::optional<unsigned> parseSmall(const std::string& text) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Lighting frames (0x12) the simulated keyboard received: one per request at offset 0.
std::size_t simulatedFrames(sim::SimTransport& simulator) {
  // Without a simulated keyboard the count is 0.
  sim::SimDevice* keyboard = simulator.find(sim::SimProduct::Keyboard);
  if (keyboard == nullptr) {
    return 0;
  }
  std::size_t frames = 0;
  for (const auto& record : keyboard->commandRequests()) {
    // The size test guards the read at the high offset byte; a request shorter than that is not
    // counted.
    if (record.bytes.size() > protocol::kOffsetHighByte &&
        record.bytes[protocol::kCommandByte] == 0x12 &&
        record.bytes[protocol::kOffsetLowByte] == 0 &&
        record.bytes[protocol::kOffsetHighByte] == 0) {
      ++frames;
    }
  }
  return frames;
}

// Checks the kind and the options, starts the audio capture, and finds the attached keyboard. It
// switches the keyboard into a music mode only when needed, feeds captured frames to the keyboard,
// and prints peak band levels each second. At the end it reports the frames sent and writes the
// keyboard's own records back.
int runMusic(Invocation& call) {
  if (call.args.empty()) {
    return usage(call, "expected KIND");
  }
  const std::optional<DeviceKind> kind = kindFromCommandWord(call.args[0]);
  if (!kind) {
    return usage(call, "unknown KIND \"" + call.args[0] + "\" (" + std::string(kKindChoices) + ")");
  }
  if (*kind != DeviceKind::Keyboard) {
    call.err << kCommand << ": the " << commandWord(*kind)
             << " has no music lighting; only the keyboard has\n";
    return kExitUsage;
  }
  std::optional<double> seconds;
  std::optional<unsigned> mode;
  std::optional<unsigned> audioMode;
  // Every option takes the next argument as its value, so a lone trailing word is rejected before
  // its name is looked at. A repeated option keeps its last value.
  for (std::size_t i = 1; i < call.args.size(); ++i) {
    const std::string& arg = call.args[i];
    if (i + 1 >= call.args.size()) {
      return usage(call, "unexpected argument \"" + arg + "\"");
    }
    const std::string& value = call.args[++i];
    if (arg == "--for") {
      seconds = parseRunSeconds(value);
      if (!seconds) {
        return usage(call, "--for needs a number of seconds, not \"" + value + "\"");
      }
    } else if (arg == "--mode") {
      mode = parseSmall(value);
      // Only the two music light modes are allowed; parseSmall already rejects anything that is
      // not a plain number.
      if (!mode || (*mode != kMusicMode && *mode != kMusicColourMode)) {
        return usage(call, "--mode is 29 (music) or 30 (music colour), not \"" + value + "\"");
      }
    } else if (arg == "--audio-mode") {
      audioMode = parseSmall(value);
      if (!audioMode || *audioMode >= kAudioModes) {
        return usage(call, "--audio-mode is 0 to 6, not \"" + value + "\"");
      }
    } else {
      return usage(call, "unexpected argument \"" + arg + "\"");
    }
  }

  InterruptWait interrupts;  // before any thread starts

  // The sound first: without it there is nothing to show.
  audio::PulseCapture capture;
  // Music colour mode shows the capture's levels tinted with the selected music colour group.
  std::string colourError;
  // A colour that cannot be read is not fatal: the run continues in white.
  const std::optional<lighting::Rgb> storedColour = devices::storedMusicColour(&colourError);
  if (!storedColour) {
    call.err << kCommand << ": the music colour could not be read (" << colourError
             << "); using white\n";
  }
  const lighting::Rgb musicColour = storedColour.value_or(lighting::Rgb{255, 255, 255});
  capture.setColour(musicColour);
  // feedMutex guards both feed and peaks, which the capture callback thread and the printing loop
  // below share. feed stays null until the MusicFeed exists, so frames captured before then are
  // dropped.
  std::mutex feedMutex;
  lighting::MusicFeed* feed = nullptr;
  // The band values fall back within a few blocks once the sound stops changing: what is
  // printed is each band's peak since the last line.
  lighting::SpectrumReduction::Bands peaks{};
  // Each frame raises peaks to the element-wise maximum of the feed's current bands. For example,
  // if band 3 reads 10, then 40, then 25 within one second, 40 is printed.
  const lighting::AudioCapture::Status started = capture.start([&](const lighting::AudioFrame& f) {
    std::lock_guard lock(feedMutex);
    if (feed != nullptr) {
      feed->onFrame(f);
      const auto bands = feed->bands();
      for (std::size_t i = 0; i < bands.size(); ++i) {
        peaks[i] = std::max(peaks[i], bands[i]);
      }
    }
  });
  // The capture is started before any device is opened, so a failure here leaves the keyboard
  // untouched.
  if (!started.ok) {
    call.err << kCommand << ": " << started.message << "\n";
    return kExitFailed;
  }

  int exitCode = kExitOk;
  // On failure LightingRun::start sets exitCode, which is returned after the capture is stopped.
  std::unique_ptr<LightingRun> run = LightingRun::start(call, kCommand, exitCode);
  if (!run) {
    // The capture is stopped on every early return after it started.
    capture.stop();
    return exitCode;
  }
  devices::CTarvixKeyboardDevice* keyboard = nullptr;
  // The first attached model that is a keyboard device is used.
  for (devices::CTarvixUSBDevice* model : run->attachedModels()) {
    if (auto* k = dynamic_cast<devices::CTarvixKeyboardDevice*>(model)) {
      keyboard = k;
      break;
    }
  }
  if (keyboard == nullptr) {
    capture.stop();
    call.err << kCommand << ": no keyboard is attached\n";
    for (const std::string& failure : run->failures()) {
      call.err << kCommand << ": " << failure << "\n";
    }
    return kExitFailed;
  }

  // The keyboard shows the host's frames only in a music mode: switch to one for the run (the
  // profile is not changed) and back afterwards.
  const profiles::LightInfoRecord ownLight = keyboard->lightInfo();
  const std::array<uint32_t, 3> ownAudio = keyboard->audioLightRecord();
  profiles::LightInfoRecord light = ownLight;
  // --mode wins. Otherwise a keyboard already in mode 29 or 30 keeps it, and any other mode
  // becomes 29; for example, own mode 5 runs as 29.
  if (mode) {
    light.mode = static_cast<std::uint8_t>(*mode);
  } else if (light.mode != kMusicMode && light.mode != kMusicColourMode) {
    light.mode = kMusicMode;
  }
  profiles::AudioLightRecord audioRecord = profiles::AudioLightRecord::fromWords(ownAudio);
  if (audioMode) {
    audioRecord.audioMode = static_cast<std::uint8_t>(*audioMode);
  }
  // The records are written only when they differ. A keyboard already in a music mode, with no
  // --audio-mode change, gets no write now and no restore later.
  const bool switched = light.toBytes() != ownLight.toBytes() ||
                        !(audioRecord == profiles::AudioLightRecord::fromWords(ownAudio));
  if (switched) {
    keyboard->setLightingRecord(light);
    const auto audioWords = audioRecord.toWords();
    keyboard->setAudioLightRecord(audioWords[0], audioWords[1], audioWords[2]);
    // Any result other than kResultOk aborts before the host takes over the keyboard's lighting.
    if (keyboard->writeSettings(0, 0, 1, 0, 0) != protocol::kResultOk) {
      capture.stop();
      call.err << kCommand << ": the music mode could not be written to the keyboard\n";
      for (const std::string& failure : run->failures()) {
        call.err << kCommand << ": " << failure << "\n";
      }
      return kExitFailed;
    }
  }
  // Host lighting is switched on and the driver is told of the change before the feed that
  // produces frames is created.
  run->driver().setHostLighting(*keyboard, 1);
  run->driver().lightingChanged(*keyboard);

  // music lives on this stack frame, so feed must be cleared under the lock before it goes out of
  // scope; that happens after the capture stops.
  lighting::MusicFeed music(run->scheduler(), run->driver().idOf(*keyboard));
  {
    std::lock_guard lock(feedMutex);
    feed = &music;
  }
  call.out << "music: keyboard in light mode " << int{light.mode} << ", audio mode "
           << int{audioRecord.audioMode} << ", music colour " << int{musicColour.red} << ","
           << int{musicColour.green} << "," << int{musicColour.blue}
           << "; band levels (peaks) once a second" << (seconds ? "" : " until interrupted") << "\n"
           << std::flush;

  int result = kExitOk;
  // Each pass waits up to one second. With --for the last slice is whatever remains. For --for
  // 2.5, seconds 1 and 2 print lines; pass 3 waits 0.5 s and ends without a line. For --for 2,
  // pass 3 finds 0 left and ends at once.
  for (int second = 1;; ++second) {
    std::optional<double> slice = 1.0;
    if (seconds) {
      const double left = *seconds - (second - 1);
      if (left <= 0) {
        break;
      }
      slice = std::min(1.0, left);
    }
    // An interrupt ends the loop without printing the partial second.
    if (interrupts.wait(slice)) {
      break;
    }
    // Without --for the slice is always 1.0, so this ends only a shortened last slice.
    if (slice < 1.0) {
      break;
    }
    // A capture error ends the loop with a failure, but the cleanup and the write-back below still
    // run.
    if (const std::string lost = capture.lastError(); !lost.empty()) {
      call.err << kCommand << ": the audio capture stopped: " << lost << "\n";
      result = kExitFailed;
      break;
    }
    lighting::SpectrumReduction::Bands bands{};
    {
      std::lock_guard lock(feedMutex);
      bands = peaks;
      peaks.fill(0);
    }
    std::ostringstream line;
    line << std::setw(4) << second << " s  bands";
    for (std::int32_t band : bands) {
      line << ' ' << std::setw(4) << band;
    }
    call.out << line.str() << "\n" << std::flush;
  }

  // The capture is stopped before feed is cleared, so no callback can reach music after this
  // block.
  capture.stop();
  {
    std::lock_guard lock(feedMutex);
    feed = nullptr;
  }
  // Failed frames are subtracted, so the first number counts only frames that were delivered.
  const devices::ModelLightingSink::Stats stats = run->driver().frameStats(*keyboard);
  call.out << "music: " << stats.sent - stats.failed << " lighting frames sent to the keyboard";
  if (stats.failed > 0) {
    call.out << ", " << stats.failed << " failed";
  }
  call.out << "\n";
  // The simulated receive count is printed only when the session runs on the simulator.
  if (sim::SimTransport* simulator = run->session().simulator()) {
    call.out << "music: the simulated keyboard received " << simulatedFrames(*simulator)
             << " lighting frames\n";
  }
  // A failed write-back turns the exit code into a failure even if the run itself succeeded.
  if (switched) {
    keyboard->setLightingRecord(ownLight);
    keyboard->setAudioLightRecord(ownAudio[0], ownAudio[1], ownAudio[2]);
    if (keyboard->writeSettings(0, 0, 1, 0, 0) != protocol::kResultOk) {
      call.err << kCommand << ": the keyboard's own light mode " << int{ownLight.mode}
               << " could not be written back\n";
      result = kExitFailed;
    }
  }
  return result;
}

}  // namespace

ZRCTL_COMMAND("music", "music keyboard [--for SECONDS] [--mode 29|30] [--audio-mode 0-6]",
              "    Music-driven lighting on the keyboard from what the computer plays (the sound\n"
              "    server's capture of the default output; PulseAudio, or PipeWire with its\n"
              "    PulseAudio service). The keyboard runs light mode 29 (music; the audio mode\n"
              "    picks the visualisation) or 30 (music colour): its own mode when it is one of\n"
              "    these, else 29, or the one given with --mode; the profile is not changed and\n"
              "    the keyboard gets its own mode back at the end. Prints the 25 band levels\n"
              "    (each band's peak of the last second) once a second, and at the end how many\n"
              "    frames were sent. Runs until SECONDS have passed (decimals allowed) or until\n"
              "    interrupted with Ctrl-C.\n",
              runMusic);

}  // namespace zr::cli

// Audio-to-light latency: how long a sound takes to show on the keyboard in music lighting.
//
// A private PulseAudio server with a null sink stands in for the computer's sound; the music
// lighting runs as `zrctl music` runs it (the capture of the sink's monitor, the music feed, the
// lighting scheduler and driver, and a simulated keyboard behind the real transport). Tone
// bursts are played into the sink between stretches of silence. For each burst the time runs
// from its first sample reaching the sink (the moment the write of its first block returned,
// plus the stream latency the server reports, less that block's length) to the first complete
// lighting frame at the simulated keyboard whose colours change by a key lighting up (see
// brightens(): the keys of the last burst are still fading and moving through the colour wheel).
//
// Stages, from timestamps the code offers without instrumentation:
//   capture   sink -> the capture handler receives the first block that holds the burst (the
//             server's fragment, the read of one block, and the analysis)
//   feed      handler -> the first block whose spectrum the music feed hands to the keyboard's
//             animation (the band reduction passes every third block)
//   scheduler hand-off -> the first packet of the changed frame at the keyboard (the wait for
//             the animation's next step, the render and the worker's write)
//   frame     first -> last packet of that frame
// The analysis alone is timed apart on the same block size.
//
//   audio_latency [--bursts N] [--mode 29|30] [--audio-mode 0-6] [--fragment-ms MS]
//                 [--frames-per-read N] [--verbose]

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <numbers>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/lighting_run.h"
#include "common/private_sound_server.h"
#include "core/devices/keyboard_device.h"
#include "core/lighting/keyboard_animation.h"
#include "core/lighting/keyboard_preview_table.h"
#include "core/lighting/music_feed.h"
#include "core/profiles/records.h"
#include "core/protocol/packet.h"
#include "core/protocol/result_codes.h"
#include "platform/pulse/pcm_analyzer.h"
#include "platform/pulse/pulse_capture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Micros = std::chrono::microseconds;
using namespace std::chrono_literals;

constexpr unsigned kRate = 48000;
constexpr unsigned kBlockFrames = 480;  // 10 ms written at a time
constexpr int kBurstBlocks = 10;        // 100 ms of tone
// One burst every 700 to 949 ms, the gap drawn anew each time: the lights settle in between,
// and the bursts fall at every phase of the scheduler's 15.625 ms tick and the capture's
// blocks instead of at the few phases a fixed period would repeat.
constexpr int kMinGapBlocks = 70;
constexpr int kGapSpreadBlocks = 25;
constexpr int kLeadBlocks = 150;      // 1.5 s of silence first, for everything to settle
constexpr auto kQuietBefore = 150ms;  // a burst counts only when no key lit up this long before

struct Options {
  int bursts = 50;
  unsigned mode = zr::lighting::KeyboardAnimation::kMusicMode;
  std::optional<unsigned> audioMode;
  zr::audio::PulseCaptureOptions capture;
  bool verbose = false;
};

std::optional<unsigned> parseNumber(const std::string& text) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--verbose") {
      options.verbose = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::cerr << "audio_latency: " << arg << " needs a value\n";
      return std::nullopt;
    }
    const std::optional<unsigned> value = parseNumber(argv[++i]);
    if (!value) {
      std::cerr << "audio_latency: " << arg << " needs a number, not \"" << argv[i] << "\"\n";
      return std::nullopt;
    }
    if (arg == "--bursts" && *value > 0) {
      options.bursts = static_cast<int>(*value);
    } else if (arg == "--mode" && (*value == 29 || *value == 30)) {
      options.mode = *value;
    } else if (arg == "--audio-mode" && *value <= 6) {
      options.audioMode = *value;
    } else if (arg == "--fragment-ms") {
      options.capture.fragmentMs = *value;
    } else if (arg == "--frames-per-read" && *value > 0) {
      options.capture.framesPerRead = *value;
    } else {
      std::cerr << "usage: audio_latency [--bursts N] [--mode 29|30] [--audio-mode 0-6]"
                   " [--fragment-ms MS] [--frames-per-read N] [--verbose]\n";
      return std::nullopt;
    }
  }
  return options;
}

std::string captureText(const zr::audio::PulseCaptureOptions& capture) {
  std::ostringstream text;
  text << capture.framesPerRead << " frames a read, fragment ";
  if (capture.fragmentMs == 0) {
    text << "left to the server";
  } else {
    text << capture.fragmentMs << " ms";
  }
  return text.str();
}

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double worst(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// What the capture handler saw of one block.
struct CaptureEvent {
  Clock::time_point received;  // the handler was called (the block was read and analysed)
  Clock::time_point handedOn;  // the feed returned
  std::int32_t loudness = 0;
  bool spectrumHandedOn = false;  // this block's spectrum reached the keyboard's animation
};

// One lighting frame as the simulated keyboard received it.
struct Frame {
  Clock::time_point first;
  Clock::time_point last;
  std::vector<std::uint8_t> colours;
};

std::vector<Frame> framesOf(const std::vector<zr::sim::PacketRecord>& requests) {
  namespace p = zr::protocol;
  std::vector<Frame> frames;
  for (const auto& record : requests) {
    const auto& b = record.bytes;
    if (b.size() < p::kPacketSize || b[p::kCommandByte] != 0x12) {
      continue;
    }
    const std::size_t offset = b[p::kOffsetLowByte] | (b[p::kOffsetHighByte] << 8);
    const std::size_t length = std::min<std::size_t>(b[p::kLengthByte], p::kMaxPacketData);
    if (offset == 0 || frames.empty()) {
      frames.push_back(Frame{record.time, record.time, {}});
    }
    Frame& frame = frames.back();
    frame.last = record.time;
    if (frame.colours.size() < offset + length) {
      frame.colours.resize(offset + length);
    }
    std::copy_n(b.begin() + p::kDataByte, length, frame.colours.begin() + offset);
  }
  return frames;
}

// True when a key lit up: some colour value rose by a quarter of full scale or more over the
// frame before. A burst lights keys at full level at once; between bursts the keys of the last
// one fade, and lit keys move through the colour wheel, by a few steps a frame, so neither a
// change nor a small rise tells a new burst apart.
constexpr int kLitUpRise = 64;

bool brightens(const Frame& frame, const Frame& before) {
  if (frame.colours.size() != before.colours.size()) {
    return false;
  }
  for (std::size_t i = 0; i < frame.colours.size(); ++i) {
    if (frame.colours[i] >= before.colours[i] + kLitUpRise) {
      return true;
    }
  }
  return false;
}

// Plays silence with a tone burst every period, and notes when each burst reaches the sink.
class BurstPlayer {
 public:
  BurstPlayer(std::string server, int bursts) : server_(std::move(server)), bursts_(bursts) {}

  // Blocks until every burst and a last stretch of silence have been played. Empty when all
  // went well, else why not.
  std::string play() {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 2};
    // A short playback buffer (20 ms), as a game or a player asking for low latency keeps.
    pa_buffer_attr attr{};
    attr.maxlength = attr.prebuf = attr.minreq = attr.fragsize = static_cast<std::uint32_t>(-1);
    attr.tlength = kRate / 50 * 4;
    int error = 0;
    pa_simple* out = pa_simple_new(server_.c_str(), "burst", PA_STREAM_PLAYBACK, nullptr,
                                   "tone bursts", &spec, nullptr, &attr, &error);
    if (out == nullptr) {
      return std::string("playback could not start: ") + pa_strerror(error);
    }
    std::vector<std::int16_t> block(kBlockFrames * 2);
    // The block each burst starts with, from a fixed seed so runs compare.
    std::minstd_rand gaps(20240601);
    std::vector<int> burstAt;
    for (int b = 0, at = kLeadBlocks; b < bursts_; ++b) {
      burstAt.push_back(at);
      at += kMinGapBlocks + static_cast<int>(gaps() % kGapSpreadBlocks);
    }
    const int total = burstAt.back() + kMinGapBlocks;
    std::size_t sample = 0;
    std::size_t next = 0;  // the next burst in burstAt
    for (int index = 0; index < total; ++index) {
      const bool first = next < burstAt.size() && index == burstAt[next];
      if (first) {
        ++next;
      }
      const bool tone = next > 0 && index - burstAt[next - 1] < kBurstBlocks;
      for (std::size_t i = 0; i < kBlockFrames; ++i, ++sample) {
        const double t = static_cast<double>(sample) / kRate;
        const double v = tone ? 0.5 * 32767 * std::sin(2 * std::numbers::pi * 440.0 * t) : 0.0;
        block[2 * i] = block[2 * i + 1] = static_cast<std::int16_t>(v);
      }
      if (pa_simple_write(out, block.data(), block.size() * sizeof(std::int16_t), &error) < 0) {
        pa_simple_free(out);
        return std::string("playback failed: ") + pa_strerror(error);
      }
      if (first) {
        const Clock::time_point written = Clock::now();
        const pa_usec_t latency = pa_simple_get_latency(out, &error);
        latencies_.push_back(static_cast<double>(latency) / 1000.0);
        // The reported latency runs to the last sample written; the burst starts one block
        // earlier in the stream.
        const auto blockLength = Micros(1'000'000LL * kBlockFrames / kRate);
        const auto ahead = std::max(Micros(static_cast<long long>(latency)) - blockLength, 0us);
        starts_.push_back(written + ahead);
      }
    }
    pa_simple_drain(out, &error);
    pa_simple_free(out);
    return {};
  }

  const std::vector<Clock::time_point>& burstStarts() const { return starts_; }
  const std::vector<double>& reportedLatencies() const { return latencies_; }

 private:
  std::string server_;
  int bursts_;
  std::vector<Clock::time_point> starts_;
  std::vector<double> latencies_;
};

// Median time of the spectrum analysis of one block of the capture's size.
double analysisMicros(unsigned framesPerRead) {
  zr::audio::SpectrumAnalyzer analyzer(kRate, 2);
  std::vector<std::int16_t> block(static_cast<std::size_t>(framesPerRead) * 2);
  for (std::size_t i = 0; i < framesPerRead; ++i) {
    block[2 * i] = block[2 * i + 1] =
        static_cast<std::int16_t>(16000 * std::sin(2 * std::numbers::pi * 440.0 * i / kRate));
  }
  zr::lighting::AudioFrame frame;
  std::vector<double> times;
  for (int i = 0; i < 300; ++i) {
    const auto start = Clock::now();
    analyzer.push(block);
    analyzer.analyse(frame, zr::lighting::Rgb{255, 255, 255});
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return median(times);
}

// A private folder for the user data, so the bench never touches the real profiles.
class ScratchHome {
 public:
  ScratchHome() {
    char tmpl[] = "/tmp/zr-latency-XXXXXX";
    if (::mkdtemp(tmpl) != nullptr) {
      path_ = tmpl;
      ::setenv("XDG_DATA_HOME", (path_ / "data").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (path_ / "config").c_str(), 1);
    }
  }
  ~ScratchHome() {
    std::error_code ec;
    if (!path_.empty()) {
      fs::remove_all(path_, ec);
    }
  }
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;
  bool ok() const { return !path_.empty(); }

 private:
  fs::path path_;
};

int runBench(const Options& options) {
  ScratchHome home;
  if (!home.ok()) {
    std::cerr << "audio_latency: no temporary folder\n";
    return 1;
  }
  zr::testing::PrivateSoundServer server;
  if (const std::string why = server.start(); !why.empty()) {
    std::cerr << "audio_latency: " << why << "\n";
    return 1;
  }
  ::setenv("PULSE_SERVER", server.address().c_str(), 1);

  // The lighting side, as zrctl music builds it.
  zr::cli::GlobalOptions global;
  global.simulateSpec = "keyboard";
  std::ostringstream out;
  std::ostringstream err;
  zr::cli::Invocation call{global, {}, out, err};
  int exitCode = 0;
  std::unique_ptr<zr::cli::LightingRun> run = zr::cli::LightingRun::start(call, "bench", exitCode);
  if (!run) {
    std::cerr << "audio_latency: " << err.str();
    return 1;
  }
  zr::devices::CTarvixKeyboardDevice* keyboard = nullptr;
  for (auto* model : run->attachedModels()) {
    if (auto* k = dynamic_cast<zr::devices::CTarvixKeyboardDevice*>(model)) {
      keyboard = k;
    }
  }
  zr::sim::SimDevice* simulated =
      run->session().simulator() != nullptr
          ? run->session().simulator()->find(zr::sim::SimProduct::Keyboard)
          : nullptr;
  if (keyboard == nullptr || simulated == nullptr) {
    std::cerr << "audio_latency: the simulated keyboard did not start\n" << err.str();
    return 1;
  }
  zr::profiles::LightInfoRecord light = keyboard->lightInfo();
  light.mode = static_cast<std::uint8_t>(options.mode);
  const auto words = light.toWords();
  keyboard->setLightingRecord(words[0], words[1], words[2], words[3]);
  auto audio = zr::profiles::AudioLightRecord::fromWords(keyboard->audioLightRecord());
  if (options.audioMode) {
    audio.audioMode = static_cast<std::uint8_t>(*options.audioMode);
  }
  const auto audioWords = audio.toWords();
  keyboard->setAudioLightRecord(audioWords[0], audioWords[1], audioWords[2]);
  if (keyboard->writeSettings(0, 0, 1, 0, 0) != zr::protocol::kResultOk) {
    std::cerr << "audio_latency: the music mode could not be written to the keyboard\n";
    return 1;
  }
  run->driver().setHostLighting(*keyboard, 1);
  run->driver().lightingChanged(*keyboard);
  zr::lighting::MusicFeed feed(run->scheduler(), run->driver().idOf(*keyboard));

  // Every lighting packet of the run is kept (about 7 packets a frame, up to 200 frames a
  // second).
  simulated->commandNode().setPacketLogLimit(4'000'000);
  simulated->clearPacketLog();

  std::mutex eventsMutex;
  std::vector<CaptureEvent> events;
  events.reserve(static_cast<std::size_t>(options.bursts) * 120 + 1000);
  zr::audio::PulseCapture capture(options.capture);
  const auto started = capture.start([&](const zr::lighting::AudioFrame& frame) {
    CaptureEvent event;
    event.received = Clock::now();
    event.loudness = frame.levels[3];
    const std::uint64_t before = feed.spectraHandedOn();
    feed.onFrame(frame);
    event.spectrumHandedOn = feed.spectraHandedOn() != before;
    event.handedOn = Clock::now();
    std::lock_guard lock(eventsMutex);
    events.push_back(event);
  });
  if (!started.ok) {
    std::cerr << "audio_latency: " << started.message << "\n";
    return 1;
  }

  std::cout << "audio_latency: " << options.bursts
            << " bursts of 100 ms (440 Hz), 0.7-0.95 s apart,"
            << " light mode " << options.mode << ", audio mode " << int{audio.audioMode}
            << ", capture " << captureText(options.capture) << "\n"
            << std::flush;
  BurstPlayer player(server.address(), options.bursts);
  const std::string played = player.play();
  std::this_thread::sleep_for(200ms);
  capture.stop();
  if (!played.empty()) {
    std::cerr << "audio_latency: " << played << "\n";
    return 1;
  }
  if (const std::string lost = capture.lastError(); !lost.empty()) {
    std::cerr << "audio_latency: " << lost << "\n";
    return 1;
  }
  const std::vector<Frame> frames = framesOf(simulated->commandRequests());
  std::vector<CaptureEvent> seen;
  {
    std::lock_guard lock(eventsMutex);
    seen = events;
  }

  std::vector<double> total, captureStage, feedStage, schedulerStage, frameStage;
  int unsettled = 0;
  int missed = 0;
  const auto& starts = player.burstStarts();
  for (std::size_t b = 0; b < starts.size(); ++b) {
    const Clock::time_point start = starts[b];
    // The first frame completed after the burst began in which a key lit up.
    std::optional<std::size_t> changed;
    bool settled = true;
    for (std::size_t f = 1; f < frames.size(); ++f) {
      if (!brightens(frames[f], frames[f - 1])) {
        continue;
      }
      if (frames[f].last < start && frames[f].last >= start - kQuietBefore) {
        settled = false;
      }
      if (frames[f].last >= start) {
        changed = f;
        break;
      }
    }
    if (!settled) {
      ++unsettled;
      if (options.verbose) {
        std::optional<double> lastChange;
        int changes = 0;
        for (std::size_t f = 1; f < frames.size() && frames[f].last < start; ++f) {
          if (brightens(frames[f], frames[f - 1]) && frames[f].last >= start - 700ms) {
            ++changes;
            lastChange = ms(start - frames[f].last);
          }
        }
        std::printf(
            "burst %2zu  not settled: %d brighter frames in the 700 ms before, the last"
            " %.1f ms before\n",
            b + 1, changes, lastChange.value_or(0));
      }
      continue;
    }
    if (!changed || frames[*changed].last - start > 400ms) {
      ++missed;
      continue;
    }
    const Frame& frame = frames[*changed];
    const auto heard = std::find_if(seen.begin(), seen.end(), [&](const CaptureEvent& e) {
      return e.received >= start && e.loudness > 0;
    });
    // Music mode draws from the reduced spectrum (every third block); music colour mode from
    // the levels, which every block carries.
    const bool fromLevels = options.mode == zr::lighting::KeyboardAnimation::kMusicColourMode;
    const auto fed = std::find_if(
        heard, seen.end(), [&](const CaptureEvent& e) { return fromLevels || e.spectrumHandedOn; });
    total.push_back(ms(frame.last - start));
    frameStage.push_back(ms(frame.last - frame.first));
    if (heard != seen.end() && fed != seen.end() && fed->handedOn <= frame.first) {
      captureStage.push_back(ms(heard->received - start));
      feedStage.push_back(ms(fed->handedOn - heard->received));
      schedulerStage.push_back(ms(frame.first - fed->handedOn));
    }
    if (options.verbose) {
      std::printf("burst %2zu  %6.1f ms", b + 1, total.back());
      if (heard != seen.end()) {
        std::printf("  (capture %5.1f", ms(heard->received - start));
        if (fed != seen.end()) {
          std::printf(", fed %5.1f", ms(fed->handedOn - start));
        }
        std::printf(", frame %5.1f..%5.1f)", ms(frame.first - start), ms(frame.last - start));
      }
      std::printf("\n");
    }
  }

  const double analysis = analysisMicros(options.capture.framesPerRead);
  std::printf("bursts measured: %zu of %zu (%d not settled before, %d without a changed frame)\n",
              total.size(), starts.size(), unsettled, missed);
  // The band reduction follows changes of the spectrum: a tone's onset lights keys, its steady
  // part does not. An onset split between two capture blocks can stay below the height that
  // lights a key; the burst's end then answers, after its 100 ms.
  const auto late =
      std::count_if(total.begin(), total.end(), [](double t) { return t >= kBurstBlocks * 10.0; });
  std::printf(
      "audio to light:  median %.1f ms, worst %.1f ms (goal 25 ms); %ld bursts lit keys"
      " only at their end\n",
      median(total), worst(total), static_cast<long>(late));
  std::printf("where the time goes (medians):\n");
  std::printf(
      "  capture    %5.1f ms  sink to the capture handler: server fragment, block read"
      " (%u frames = %.1f ms), analysis\n",
      median(captureStage), options.capture.framesPerRead,
      1000.0 * options.capture.framesPerRead / kRate);
  std::printf("  analysis   %5.2f ms  spectrum and levels of one block (inside capture)\n",
              analysis / 1000.0);
  std::printf(
      "  feed       %5.1f ms  to the first block whose spectrum (music mode) or levels"
      " (music colour mode) reach the animation\n",
      median(feedStage));
  // The animation uses the audio only at its next step; steps come every `threshold` passes of
  // the scheduler's tick. The shortest wait seen is what rendering and writing cost.
  const unsigned passes = std::max(1U, zr::lighting::keyboardThreshold(light.mode, light.speed));
  const double stepMs = passes * ms(zr::lighting::LightingScheduler::kTick);
  const double shortest =
      schedulerStage.empty() ? 0 : *std::min_element(schedulerStage.begin(), schedulerStage.end());
  std::printf(
      "  scheduler  %5.1f ms  to the first packet of the changed frame: the wait for the"
      " animation's next step (one every %.2f ms in light mode %u, so 0-%.1f ms),"
      " then render and worker write (shortest %.1f ms)\n",
      median(schedulerStage), stepMs, options.mode, stepMs, shortest);
  std::printf("  frame      %5.1f ms  first to last packet of the frame\n", median(frameStage));
  std::printf("playback latency the server reported: median %.1f ms\n",
              median(player.reportedLatencies()));
  return total.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = parseOptions(argc, argv);
  if (!options) {
    return 2;
  }
  return runBench(*options);
}

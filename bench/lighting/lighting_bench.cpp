// CPU cost of the lighting engine and of the audio analysis, and the scheduler's wake-ups per
// second on the real clock:
//   build/<dir>/bench/lighting/zr_lighting_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "core/lighting/keyboard_animation.h"
#include "core/lighting/lighting_scheduler.h"
#include "core/lighting/mouse_animation.h"
#include "core/lighting/pad_animation.h"
#include "core/lighting/band_reduction.h"
#include "platform/pulse/pcm_analyzer.h"

namespace zr::lighting {
namespace {

LightSettings moving(std::uint8_t mode, std::uint8_t speed = 4) {
  LightSettings s;
  s.mode = mode;
  s.speed = speed;
  s.multicolour = 1;
  return s;
}

void stepOnce(LedAnimation& a, std::int64_t& ms) {
  const auto before = a.steps();
  while (a.steps() == before) {
    a.pass(ms += 16);
  }
}

// One step of each of the four devices: mouse wave, pad ripple, headset wave, keyboard grid wave.
void BM_StepAllFourDevices(benchmark::State& state) {
  MouseAnimation mouse;
  mouse.applySettings(moving(MouseAnimation::kWave));
  PadAnimation pad(DeviceKind::MousePad);
  pad.applySettings(moving(PadAnimation::kRippleB));
  PadAnimation headset(DeviceKind::Headset);
  headset.applySettings(moving(PadAnimation::kWave));
  KeyboardAnimation keyboard;
  keyboard.applySettings(moving(1));
  std::int64_t ms = 0;
  for (auto _ : state) {
    stepOnce(mouse, ms);
    stepOnce(pad, ms);
    stepOnce(headset, ms);
    stepOnce(keyboard, ms);
    benchmark::DoNotOptimize(keyboard.leds().data());
  }
}
BENCHMARK(BM_StepAllFourDevices);

// One pass of a music visualisation on the keyboard, per audio mode.
void BM_KeyboardMusicStep(benchmark::State& state) {
  KeyboardAnimation keyboard;
  AudioLightSettings audio;
  audio.audioMode = static_cast<std::uint8_t>(state.range(0));
  audio.wheelColours = true;
  keyboard.setAudioLight(audio);
  keyboard.applySettings(moving(KeyboardAnimation::kMusicMode));
  std::array<std::int32_t, 25> bands{};
  std::int64_t ms = 0;
  int n = 0;
  for (auto _ : state) {
    for (auto& b : bands) {
      b = (n++ * 37) % 2200;
    }
    keyboard.audioSpectrum(bands);
    stepOnce(keyboard, ms);
    benchmark::DoNotOptimize(keyboard.leds().data());
  }
}
BENCHMARK(BM_KeyboardMusicStep)->DenseRange(0, 6);

// One audio block: 512 stereo frames analysed into a spectrum and levels, then reduced.
void BM_AudioAnalysisBlock(benchmark::State& state) {
  audio::SpectrumAnalyzer analyzer(48000, 2);
  std::vector<std::int16_t> pcm(512 * 2);
  for (std::size_t i = 0; i < 512; ++i) {
    pcm[2 * i] = pcm[2 * i + 1] =
        static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * 440 * i / 48000.0));
  }
  AudioFrame frame;
  SpectrumReduction reduction;
  for (auto _ : state) {
    analyzer.push(pcm);
    analyzer.analyse(frame, Rgb{255, 128, 0});
    benchmark::DoNotOptimize(reduction.onSpectrum(frame.spectrum));
  }
}
BENCHMARK(BM_AudioAnalysisBlock);

class NullSink : public LightingSink {
 public:
  void renderLighting(std::span<const LedColour> leds) override {
    benchmark::DoNotOptimize(leds.data());
  }
};

// Wake-ups per second of the scheduler thread on the real clock, four devices registered:
// arg 0 = all still (static, no keep-alive), 1 = still with keep-alive, 2 = all breathing at
// speed 4 (a step every 7 ticks), 3 = no devices at all.
void BM_SchedulerWakeupsPerSecond(benchmark::State& state) {
  const int scenario = static_cast<int>(state.range(0));
  SteadyClock clock;
  LightingScheduler scheduler(clock);
  NullSink sinks[4];
  const FramePolicy policy{kCableFrameInterval, scenario == 1, true};
  const LightSettings settings =
      scenario == 2 ? moving(2) : LightSettings{3, 4, 2, 1, 0, Rgb{1, 2, 3}, 0};
  if (scenario != 3) {
    auto m = std::make_unique<MouseAnimation>();
    m->applySettings(settings);
    scheduler.addDevice(std::move(m), &sinks[0], policy);
    auto pad = std::make_unique<PadAnimation>(DeviceKind::MousePad);
    pad->applySettings(settings);
    scheduler.addDevice(std::move(pad), &sinks[1], policy);
    auto headset = std::make_unique<PadAnimation>(DeviceKind::Headset);
    headset->applySettings(settings);
    scheduler.addDevice(std::move(headset), &sinks[2], policy);
    auto kb = std::make_unique<KeyboardAnimation>();
    LightSettings k = settings;
    k.mode = scenario == 2 ? 6 : 5;  // keyboard breathing / static
    kb->applySettings(k);
    scheduler.addDevice(std::move(kb), &sinks[3], policy);
  }
  scheduler.start();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // first frames
  for (auto _ : state) {
    const auto before = scheduler.stats();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto after = scheduler.stats();
    state.counters["wakeups_per_s"] = static_cast<double>(after.wakeups - before.wakeups) / seconds;
    state.counters["frames_per_s"] = static_cast<double>(after.frames - before.frames) / seconds;
  }
  scheduler.stop();
}
BENCHMARK(BM_SchedulerWakeupsPerSecond)
    ->DenseRange(0, 3)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zr::lighting

BENCHMARK_MAIN();

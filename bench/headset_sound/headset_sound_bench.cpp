// The headset's equaliser on the host, measured on a private PipeWire server (48 kHz, quantum
// 256) with a null sink standing in for the headset:
//   - added latency: a tone burst played straight into the headset and through "ZR Headset",
//     from the start of the burst to its first sample at the headset's monitor (median and
//     worst of N bursts each; the difference is what the filter adds);
//   - CPU of the filter graph: the process's CPU time over a few seconds of stereo sound
//     through the filter, less the same before the filter was started;
//   - band change to output: from the equaliser call a page's band move makes (+12 dB at
//     1 kHz) to the first louder sample at the headset;
//   - the microphone's processing (noise suppression and echo cancellation on): tone bursts
//     into a virtual source standing in for the headset's microphone, timed to its own output
//     and to the processed source "ZR Headset Microphone"; the process's CPU with white noise
//     recorded from the microphone straight and through the processing.
//
//   build/dev/bench/headset_sound/zr_headset_sound_bench [BURSTS]

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pipewire/private_pipewire.h"
#include "platform/pipewire/default_output.h"
#include "platform/pipewire/pipewire_headset_sound.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using zr::testing::Recorder;
using zr::testing::TestGraph;
using zr::testing::TonePlayer;

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Gives the stream node one port per channel and links it; stops the bench when that fails.
void wire(TestGraph& graph, const std::string& stream, bool input, const std::string& from,
          const std::string& to, bool monitor = false) {
  const auto until = Clock::now() + 3s;
  while (!graph.configurePorts(stream, input) && Clock::now() < until) {
    std::this_thread::sleep_for(10ms);
  }
  if (!graph.link(from, to, monitor)) {
    std::fprintf(stderr, "could not link %s to %s\n", from.c_str(), to.c_str());
    std::exit(1);
  }
}

// Waits until a sample at or above `threshold` arrives after sample `from`; the time it was seen.
std::optional<Clock::time_point> firstAbove(const Recorder& recorder, std::size_t from,
                                            float threshold) {
  const auto until = Clock::now() + 2s;
  while (Clock::now() < until) {
    const std::vector<float> samples = recorder.left();
    for (std::size_t i = from; i < samples.size(); ++i) {
      if (std::fabs(samples[i]) >= threshold) {
        return Clock::now();
      }
    }
    std::this_thread::sleep_for(200us);
  }
  return std::nullopt;
}

struct Figures {
  double median = 0;
  double worst = 0;
};

Figures summary(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? Figures{} : Figures{v[v.size() / 2], v.back()};
}

// Bursts of 1 kHz from silence, played into `target`; the delay to what `source` gives (its
// monitor ports, or its output ports).
std::vector<double> burstLatencies(TestGraph& graph, const std::string& target, int bursts,
                                   const std::string& source = "zr_bench_headset",
                                   bool monitor = true) {
  const std::string tag = target + "_" + source;
  TonePlayer player("bench_player_" + tag, 1000, 0.25F);
  player.setPitch(0);
  Recorder recorder("bench_recorder_" + tag);
  wire(graph, "bench_player_" + tag, false, "bench_player_" + tag, target);
  wire(graph, "bench_recorder_" + tag, true, source, "bench_recorder_" + tag, monitor);
  std::this_thread::sleep_for(300ms);
  std::vector<double> out;
  for (int b = 0; b < bursts; ++b) {
    player.setPitch(0);
    std::this_thread::sleep_for(60ms);
    const std::size_t from = recorder.left().size();
    const Clock::time_point start = Clock::now();
    player.setPitch(1000);
    if (const auto heard = firstAbove(recorder, from, 0.05F)) {
      out.push_back(ms(*heard - start));
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int bursts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  zr::testing::PrivatePipewireServer server;
  if (const std::string failure = server.start(); !failure.empty()) {
    std::fprintf(stderr, "no private PipeWire server: %s\n", failure.c_str());
    return 1;
  }
  setenv("PIPEWIRE_RUNTIME_DIR", server.runtimeDir().c_str(), 1);
  TestGraph graph;
  graph.createHeadsetSink("zr_bench_headset");
  graph.setMetadata(std::string(zr::platform::pipewire::kConfiguredSinkKey),
                    zr::platform::pipewire::valueNamingNode("zr_bench_headset"));
  // CPU: the same sound for a few seconds, before the filter exists and through it.
  auto cpuOver = [&](const std::string& target) {
    TonePlayer player("bench_cpu_" + target, 440, 0.25F);
    wire(graph, "bench_cpu_" + target, false, "bench_cpu_" + target, target);
    std::this_thread::sleep_for(300ms);
    const double before = cpuSeconds();
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(4s);
    return (cpuSeconds() - before) / std::chrono::duration<double>(Clock::now() - start).count();
  };
  const double cpuDirect = cpuOver("zr_bench_headset");

  zr::platform::pipewire::SoundOptions options;
  auto sound = zr::platform::pipewire::PipewireHeadsetSound::start(options, zr::audio::BandGains{});
  const auto until = Clock::now() + 5s;
  while (sound && !sound->state().equaliserApplied && Clock::now() < until) {
    std::this_thread::sleep_for(10ms);
  }
  if (!sound || !sound->state().equaliserApplied) {
    std::fprintf(stderr, "the equaliser filter did not start\n");
    return 1;
  }

  const Figures direct = summary(burstLatencies(graph, "zr_bench_headset", bursts));
  const Figures filtered = summary(burstLatencies(graph, "zr_headset", bursts));
  std::printf("burst to headset, direct:            median %.1f ms, worst %.1f ms (%d bursts)\n",
              direct.median, direct.worst, bursts);
  std::printf("burst to headset, through the filter: median %.1f ms, worst %.1f ms\n",
              filtered.median, filtered.worst);
  std::printf("added by the filter (medians):       %.1f ms\n", filtered.median - direct.median);

  const double cpuFiltered = cpuOver("zr_headset");
  std::printf("process CPU, sound straight to the headset: %.2f %% of one core\n", cpuDirect * 100);
  std::printf("process CPU, sound through the filter:      %.2f %% of one core\n",
              cpuFiltered * 100);
  std::printf("the filter graph (10 biquads x 2 channels): %.2f %% of one core\n",
              (cpuFiltered - cpuDirect) * 100);

  // Band change to output: 1 kHz at a level the +12 dB step lifts over the threshold.
  {
    TonePlayer player("bench_band_player", 1000, 0.1F);
    Recorder recorder("bench_band_recorder");
    wire(graph, "bench_band_player", false, "bench_band_player", "zr_headset");
    wire(graph, "bench_band_recorder", true, "zr_bench_headset", "bench_band_recorder", true);
    std::this_thread::sleep_for(300ms);
    std::vector<double> changes;
    for (int b = 0; b < bursts; ++b) {
      sound->setEqualiser(zr::audio::BandGains{});
      sound->flush(2s);
      std::this_thread::sleep_for(60ms);
      zr::audio::BandGains loud{};
      loud[5] = 12.0F;
      const std::size_t from = recorder.left().size();
      const Clock::time_point start = Clock::now();
      sound->setEqualiser(loud);
      if (const auto heard = firstAbove(recorder, from, 0.2F)) {
        changes.push_back(ms(*heard - start));
      }
    }
    const Figures f = summary(changes);
    std::printf(
        "band change to output:               median %.1f ms, worst %.1f ms (%zu changes)\n",
        f.median, f.worst, changes.size());
  }

  // The microphone's processing, noise suppression and echo cancellation on.
  graph.createHeadsetMicrophone("zr_bench_mic");
  const auto micCpu = [&](const std::string& heard, bool monitor) {
    zr::testing::NoisePlayer noise("bench_mic_noise_" + heard);
    Recorder recorder("bench_mic_recorder_" + heard);
    wire(graph, "bench_mic_noise_" + heard, false, "bench_mic_noise_" + heard, "zr_bench_mic");
    wire(graph, "bench_mic_recorder_" + heard, true, heard, "bench_mic_recorder_" + heard, monitor);
    std::this_thread::sleep_for(500ms);
    const double before = cpuSeconds();
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(4s);
    return (cpuSeconds() - before) / std::chrono::duration<double>(Clock::now() - start).count();
  };
  const double cpuMicDirect = micCpu("zr_bench_mic", true);
  sound->setMicProcessing({.noiseSuppression = true, .echoCancellation = true});
  const auto micUntil = Clock::now() + 5s;
  while (!sound->state().micApplied && Clock::now() < micUntil) {
    std::this_thread::sleep_for(10ms);
  }
  if (!sound->state().micApplied) {
    std::fprintf(stderr, "the microphone's processing did not start\n");
    return 1;
  }
  const Figures micDirect = summary(burstLatencies(graph, "zr_bench_mic", bursts, "zr_bench_mic"));
  const Figures micProcessed =
      summary(burstLatencies(graph, "zr_bench_mic", bursts, "zr_headset_mic", false));
  std::printf("burst from the microphone, straight:   median %.1f ms, worst %.1f ms\n",
              micDirect.median, micDirect.worst);
  std::printf("burst from the microphone, processed:  median %.1f ms, worst %.1f ms\n",
              micProcessed.median, micProcessed.worst);
  std::printf("added by the processing (medians):     %.1f ms\n",
              micProcessed.median - micDirect.median);
  const double cpuMicProcessed = micCpu("zr_headset_mic", false);
  std::printf("process CPU, microphone straight:      %.2f %% of one core\n", cpuMicDirect * 100);
  std::printf("process CPU, microphone processed:     %.2f %% of one core\n",
              cpuMicProcessed * 100);
  std::printf("the processing (mono, noise and echo): %.2f %% of one core\n",
              (cpuMicProcessed - cpuMicDirect) * 100);
  sound.reset();
  return 0;
}

// CPU cost of one headset LED frame end to end: the model scales its 13 LED colours, builds the
// twelve 17-byte LED output reports and writes them through the socket transport; the frame
// counts as done once the simulated headset has taken all twelve.
//   build/<dir>/bench/devices/zr_headset_frame_bench
// "process" counts the CPU of every thread of the process (the simulator's serving thread
// included); the other variant counts the calling thread only. The wait for the simulator
// sleeps, so it adds no CPU time of its own.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "core/devices/headset_device.h"
#include "core/lighting/led_colour.h"
#include "sim/sim_paths.h"
#include "sim/sim_transport.h"

namespace zr::devices {
namespace {

struct Rig {
  sim::SimTransport transport;
  sim::SimDevice& device = transport.addDevice(sim::SimProduct::Headset);
  CTarvixRI6533Device model{transport};
  bool ready = false;

  Rig() {
    device.commandNode().setPacketLogLimit(64);
    ready = model.commandLink().openInterface(sim::commandPath(transport, device),
                                              protocol::kLinkCable);
  }
  int reportsTaken() {
    return device.withFirmware([](sim::CommandFirmware& f) {
      return dynamic_cast<sim::HeadsetFirmware&>(f).ledReports();
    });
  }
  // Waits until the simulator has taken `count` reports; false after a second.
  bool waitReports(int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (reportsTaken() < count) {
      if (std::chrono::steady_clock::now() > deadline) {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    return true;
  }
};

void BM_HeadsetLedFrame(benchmark::State& state) {
  Rig rig;
  if (!rig.ready) {
    state.SkipWithError("the simulated headset could not be opened");
    return;
  }
  uint32_t step = 0;
  int expected = rig.reportsTaken();
  for (auto _ : state) {
    ++step;
    rig.model.setLedColour(static_cast<int32_t>(step % kHeadsetLedCount),
                           lighting::packLedColour({static_cast<uint8_t>(step), 80, 200, 255}));
    if (rig.model.renderLighting() != protocol::kResultOk) {
      state.SkipWithError("a frame failed");
      break;
    }
    expected += static_cast<int>(kHeadsetLedReportCount);
    if (!rig.waitReports(expected)) {
      state.SkipWithError("the simulator did not take the frame");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kHeadsetLedReportCount * kHeadsetLedReportSize));
}
BENCHMARK(BM_HeadsetLedFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadsetLedFrame)
    ->Name("BM_HeadsetLedFrame/process")
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The report building alone (no I/O).
void BM_HeadsetLedReports(benchmark::State& state) {
  std::array<uint32_t, kHeadsetLedCount> colours{};
  HeadsetLedFrame frame{};
  uint32_t step = 0;
  for (auto _ : state) {
    colours[++step % kHeadsetLedCount] =
        lighting::packLedColour({static_cast<uint8_t>(step), 80, 200, 255});
    buildHeadsetLedFrame(colours, frame);
    benchmark::DoNotOptimize(frame);
  }
}
BENCHMARK(BM_HeadsetLedReports);

}  // namespace
}  // namespace zr::devices

BENCHMARK_MAIN();

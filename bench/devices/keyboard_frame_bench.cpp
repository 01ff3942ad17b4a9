// CPU cost of one keyboard lighting frame in a music mode (126 slots, 378 bytes, seven packets
// with their replies) end to end: the model builds the frame from its LED colours and sends it
// through the command link and the socket transport to the simulated keyboard.
//   build/<dir>/bench/devices/zr_keyboard_frame_bench
// "process" counts the CPU of every thread of the process (the simulator's serving thread
// included); the other variant counts the calling thread only.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/devices/keyboard_device.h"
#include "core/lighting/led_colour.h"
#include "sim/sim_paths.h"
#include "sim/sim_transport.h"

namespace zr::devices {
namespace {

struct Rig {
  sim::SimTransport transport;
  sim::SimDevice& device = transport.addDevice(sim::SimProduct::Keyboard);
  CTarvixKeyboardDevice model{transport};

  Rig() {
    device.commandNode().setPacketLogLimit(64);
    if (!model.commandLink().openInterface(sim::commandPath(transport, device),
                                           protocol::kLinkCable) ||
        model.readDeviceTables() != protocol::kResultOk) {
      return;
    }
    profiles::LightInfoRecord light;
    light.mode = 29;  // music visualisation: the host streams the frames
    light.brightness = 4;
    const auto w = light.toWords();
    model.setLightingRecord(w[0], w[1], w[2], w[3]);
    ready = true;
  }
  bool ready = false;
};

void BM_KeyboardMusicFrame(benchmark::State& state) {
  Rig rig;
  if (!rig.ready) {
    state.SkipWithError("the simulated keyboard could not be attached");
    return;
  }
  uint32_t step = 0;
  for (auto _ : state) {
    ++step;
    rig.model.setLedColour(static_cast<int32_t>(step % 126),
                           lighting::packLedColour({static_cast<uint8_t>(step), 80, 200, 255}));
    if (rig.model.renderLighting() != protocol::kResultOk) {
      state.SkipWithError("a frame failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 378);
}
BENCHMARK(BM_KeyboardMusicFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyboardMusicFrame)
    ->Name("BM_KeyboardMusicFrame/process")
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zr::devices

BENCHMARK_MAIN();

// What the device lighting costs on the scheduler's thread, with the four simulated products
// attached through the real transport (keyboard in its music mode, mouse and headset on the
// cable, mouse pad):
//   - BM_AllDevicesOneSecond/static|breathing: one second of lighting on the real scheduler
//     thread; counters give the frames handed to the devices, the scheduler's wake-ups and the
//     CPU the whole process spent, per second. A static effect should cost little beyond the
//     keep-alive frames (10 a second per streaming device).
//   build/<dir>/bench/devices_lighting/zr_devices_lighting_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "core/devices/headset_device.h"
#include "core/devices/keyboard_device.h"
#include "core/devices/lighting_driver.h"
#include "core/devices/mouse_device.h"
#include "core/devices/mousepad_device.h"
#include "core/lighting/clock.h"
#include "core/lighting/lighting_scheduler.h"
#include "sim/sim_paths.h"
#include "sim/sim_transport.h"

namespace zr::devices {
namespace {

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void setMode(CTarvixUSBDevice& model, uint8_t mode) {
  profiles::LightInfoRecord light = model.lightInfo();
  light.mode = mode;
  light.brightness = 4;
  light.speed = 4;
  light.red = 200;
  const auto w = light.toWords();
  model.setLightingRecord(w[0], w[1], w[2], w[3]);
}

void BM_AllDevicesOneSecond(benchmark::State& state) {
  const bool breathing = state.range(0) != 0;
  sim::SimTransport transport;
  std::vector<std::unique_ptr<CTarvixUSBDevice>> models;
  const std::vector<sim::SimProduct> products = {sim::SimProduct::Keyboard, sim::SimProduct::Mouse,
                                                 sim::SimProduct::Pad, sim::SimProduct::Headset};
  for (sim::SimProduct product : products) {
    sim::SimDevice& device = transport.addDevice(product);
    device.commandNode().setPacketLogLimit(64);
    std::unique_ptr<CTarvixUSBDevice> model;
    switch (product) {
      case sim::SimProduct::Keyboard:
        model = std::make_unique<CTarvixKeyboardDevice>(transport);
        break;
      case sim::SimProduct::Mouse:
        model = std::make_unique<CTarvixMouseDevice>(transport);
        model->setLedCount(15);
        break;
      case sim::SimProduct::Pad:
        model = std::make_unique<CTarvixMousePadDevice>(transport);
        model->setLedCount(15);
        break;
      default:
        model = std::make_unique<CTarvixRI6533Device>(transport);
        break;
    }
    if (!model->commandLink().openInterface(sim::commandPath(transport, device),
                                            protocol::kLinkCable)) {
      state.SkipWithError("a simulated product could not be opened");
      return;
    }
    if (auto* keyboard = dynamic_cast<CTarvixKeyboardDevice*>(model.get())) {
      keyboard->readDeviceTables();
      setMode(*model, 30);  // music colour: the host streams the frames
    } else {
      setMode(*model, breathing ? 2 : 3);
    }
    models.push_back(std::move(model));
  }
  lighting::SteadyClock clock;
  lighting::LightingScheduler scheduler(clock);
  {
    LightingDriver driver(scheduler, clock);
    for (auto& model : models) {
      driver.attach(*model);
    }
    scheduler.start();
    std::uint64_t frames = 0;
    std::uint64_t wakeups = 0;
    double cpu = 0;
    double seconds = 0;
    for (auto _ : state) {
      const auto before = scheduler.stats();
      const double cpuBefore = processCpuSeconds();
      const auto start = std::chrono::steady_clock::now();
      std::this_thread::sleep_for(std::chrono::seconds(1));
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      cpu += processCpuSeconds() - cpuBefore;
      const auto after = scheduler.stats();
      frames += after.frames - before.frames;
      wakeups += after.wakeups - before.wakeups;
    }
    scheduler.stop();
    state.counters["frames/s"] = static_cast<double>(frames) / seconds;
    state.counters["wakeups/s"] = static_cast<double>(wakeups) / seconds;
    state.counters["cpu%"] = 100.0 * cpu / seconds;
  }
  for (auto& model : models) {
    model->shutdown();
  }
}
BENCHMARK(BM_AllDevicesOneSecond)
    ->ArgName("breathing")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace zr::devices

BENCHMARK_MAIN();

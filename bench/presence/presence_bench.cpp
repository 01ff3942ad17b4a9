// Wake-ups of an idle `zrctl watch`: the same device manager, models and hidraw transport the
// command runs, with no device attached, measured as the context switches of every thread but
// the benchmark's own over two seconds. "polling" is the 100 ms scan; "announced" sleeps on
// udev's netlink monitor (it opens without a udev daemon too, which then sends nothing, as on
// an idle desktop).

#include <benchmark/benchmark.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "core/devices/device_manager.h"
#include "core/devices/model_factories.h"
#include "platform/linux/hidraw_transport.h"
#include "platform/linux/udev_arrival_monitor.h"

namespace {

using namespace zr;

// Voluntary and involuntary context switches of every thread of this process but the caller.
long otherThreadsSwitches() {
  const std::string self = std::to_string(::syscall(SYS_gettid));
  long total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == self) {
      continue;
    }
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.starts_with("voluntary_ctxt_switches:") ||
          line.starts_with("nonvoluntary_ctxt_switches:")) {
        total += std::stol(line.substr(line.find(':') + 1));
      }
    }
  }
  return total;
}

void BM_IdleWatchWakeups(benchmark::State& state) {
  const bool announced = state.range(0) != 0;
  std::unique_ptr<platform::UdevArrivalMonitor> monitor;
  if (announced) {
    std::string why;
    monitor = platform::UdevArrivalMonitor::create(&why);
    if (!monitor) {
      state.SkipWithError(("no udev monitor: " + why).c_str());
      return;
    }
  }
  constexpr auto kMeasured = std::chrono::seconds(2);
  double perSecond = 0;
  for (auto _ : state) {
    platform::HidrawTransport transport;
    std::vector<std::string> messages;
    devices::DeviceManagerOptions options;
    options.arrivals = monitor.get();
    devices::DeviceManager manager(transport, hid::DeviceTable::loadDefault(messages), nullptr,
                                   options);
    devices::registerBuiltInModels(manager);
    manager.start();
    manager.waitFirstScan(std::chrono::seconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // start-up settles
    const long before = otherThreadsSwitches();
    std::this_thread::sleep_for(kMeasured);
    const long after = otherThreadsSwitches();
    manager.stop();
    perSecond = static_cast<double>(after - before) /
                std::chrono::duration<double>(kMeasured).count();
  }
  state.counters["wakeups_per_s"] = perSecond;
  state.SetLabel(announced ? "announced" : "polling");
}
BENCHMARK(BM_IdleWatchWakeups)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

// The soak: the device manager on every simulated product (cable and receiver forms), a
// host-drawn animation on each lit device through the lighting scheduler, and one product
// unplugged and plugged back every cycle, for a given time. It prints resident memory, open
// descriptors and threads at the start, every few minutes and at the end, and the process's
// wake-ups per second; it exits 1 when memory, descriptors or threads grew beyond a small
// tolerance after the warm-up, or a re-plugged product did not come back.
//
//   build/dev/bench/soak/zr_soak --minutes 60
//
// Samples are taken at the same point of every cycle (all products plugged, attached and
// drawn), so a difference between two samples is growth, not a device in the middle of its
// arrival. User data goes to a private folder that is removed at the end.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/devices/device_manager.h"
#include "core/devices/lighting_driver.h"
#include "core/devices/model_factories.h"
#include "core/hid/device_table.h"
#include "core/lighting/clock.h"
#include "core/lighting/lighting_scheduler.h"
#include "core/util/log.h"
#include "process_stats.h"
#include "sim/sim_product_list.h"
#include "sim/sim_transport.h"
#include "soak_options.h"

namespace zr::soak {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Keyboard: a host-streamed mode (the host draws every frame); the others: breathing, which
// the host animation steps and sends as frames.
constexpr uint8_t kKeyboardStreamedMode = 30;
constexpr uint8_t kBreathingMode = 2;
constexpr std::size_t kPacketLogLimit = 64;

// A private user-data and configuration folder, removed with its content at the end.
class PrivateHome {
 public:
  PrivateHome() {
    std::string pattern = (fs::temp_directory_path() / "zr-soak-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
      ::setenv("XDG_DATA_HOME", (path_ / "data").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (path_ / "config").c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    }
  }
  ~PrivateHome() {
    std::error_code ec;
    if (!path_.empty()) {
      fs::remove_all(path_, ec);
    }
  }
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;
  bool ok() const { return !path_.empty(); }

 private:
  fs::path path_;
};

// Counts what the models report as failed (an unplug in the middle of an exchange fails it).
class FailureCounter final : public devices::DeviceObserver {
 public:
  void onOperationFailed(devices::CTarvixUSBDevice*, std::string_view, int32_t,
                         std::string_view) override {
    ++count;
  }
  std::atomic<std::uint64_t> count{0};
};

DeviceKind kindOf(sim::SimProduct product) {
  switch (product) {
    case sim::SimProduct::Keyboard:
    case sim::SimProduct::KeyboardReceiver:
      return DeviceKind::Keyboard;
    case sim::SimProduct::Mouse:
    case sim::SimProduct::MouseReceiver:
      return DeviceKind::Mouse;
    case sim::SimProduct::Pad:
      return DeviceKind::MousePad;
    case sim::SimProduct::Headset:
      break;
  }
  return DeviceKind::Headset;
}

class Soak {
 public:
  Soak(const SoakOptions& options, const sim::SimSpec& spec)
      : options_(options),
        transport_(spec),
        table_(makeTable()),
        scheduler_(clock_),
        driver_(scheduler_, clock_, &failures_),
        manager_(transport_, table_, &driver_) {
    for (sim::SimProduct product : spec.products) {
      kinds_.insert(kindOf(product));
    }
    // The simulator keeps a packet log for tests (tens of thousands of packets per node);
    // left at that size it would be the growth the soak looks for.
    for (std::size_t i = 0; i < transport_.deviceCount(); ++i) {
      sim::SimDevice& device = transport_.device(i);
      for (std::size_t node = 0; node < device.nodeCount(); ++node) {
        device.node(node).setPacketLogLimit(kPacketLogLimit);
      }
    }
    devices::registerBuiltInModels(manager_);
  }

  ~Soak() {
    manager_.stop();
    driver_.detachAll();
    scheduler_.stop();
  }
  Soak(const Soak&) = delete;
  Soak& operator=(const Soak&) = delete;

  int run() {
    scheduler_.start();
    manager_.start();
    const auto start = Clock::now();
    if (!manager_.waitFirstScan(std::chrono::seconds(10)) || !settle()) {
      std::cerr << "zr_soak: the simulated products did not all attach at the start\n";
      return 3;
    }
    report("start", start, sampleProcess());

    const auto warmupEnd = start + options_.warmupTime();
    const auto end = start + options_.duration;
    auto nextReport = start + options_.reportEvery;
    std::optional<ProcessSample> baseline;
    Clock::time_point baselineTime;
    std::uint64_t baselineFrames = 0;
    ProcessSample last;
    std::size_t cycle = 0;
    while (Clock::now() < end) {
      const auto cycleEnd = std::min(end, Clock::now() + options_.cycle);
      replugOne(cycle++);
      std::this_thread::sleep_until(cycleEnd);
      if (!settle()) {
        ++notBack_;
        std::cerr << "zr_soak: not every product was attached again at the end of cycle " << cycle
                  << "\n";
      }
      last = sampleProcess();
      if (!baseline && Clock::now() >= warmupEnd) {
        baseline = last;
        baselineTime = Clock::now();
        baselineFrames = scheduler_.stats().frames;
        report("after warm-up", start, last);
      } else if (Clock::now() >= nextReport && Clock::now() < end) {
        report("running", start, last);
      }
      while (nextReport <= Clock::now()) {
        nextReport += options_.reportEvery;
      }
    }
    report("end", start, last);
    if (!baseline) {
      std::cerr << "zr_soak: the run ended before the warm-up did\n";
      return 3;
    }
    return verdict(*baseline, last,
                   std::chrono::duration<double>(Clock::now() - baselineTime).count(),
                   scheduler_.stats().frames - baselineFrames, cycle);
  }

 private:
  static hid::DeviceTable makeTable() {
    std::vector<std::string> messages;
    return hid::DeviceTable::fromExtensionText(sim::extensionText(), messages, "simulated devices");
  }

  // Unplugs one product (in turn), keeps it away for a moment, plugs it back.
  void replugOne(std::size_t cycle) {
    sim::SimDevice& device = transport_.device(cycle % transport_.deviceCount());
    ++replugCount_;
    device.unplug();
    std::this_thread::sleep_for(
        std::min<std::chrono::milliseconds>(std::chrono::seconds(2), options_.cycle / 4));
    device.plug();
  }

  // Waits until a model of every simulated kind is attached and drawn, then gives each one its
  // host animation. False when that did not happen within 10 seconds.
  bool settle() {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (true) {
      std::size_t ready = 0;
      for (devices::CTarvixUSBDevice* model : manager_.models()) {
        if (model->commandLink().opened() && model->attached() && driver_.registered(*model) &&
            model->kind() && kinds_.contains(*model->kind())) {
          ++ready;
          animate(*model);
        }
      }
      if (ready >= kinds_.size()) {
        return true;
      }
      if (Clock::now() >= deadline) {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  void animate(devices::CTarvixUSBDevice& model) {
    const uint8_t mode =
        model.kind() == DeviceKind::Keyboard ? kKeyboardStreamedMode : kBreathingMode;
    profiles::LightInfoRecord light = model.lightInfo();
    if (light.mode == mode) {
      return;
    }
    light.mode = mode;
    light.brightness = 4;
    light.speed = 4;
    light.red = 200;
    light.green = 40;
    const auto words = light.toWords();
    model.setLightingRecord(words[0], words[1], words[2], words[3]);
    driver_.lightingChanged(model);
  }

  void report(const char* when, Clock::time_point start, const ProcessSample& s) {
    const auto minutes = std::chrono::duration<double>(Clock::now() - start).count() / 60.0;
    std::printf(
        "soak %-13s %7.1f min  rss %7lld KiB  fds %4lld  threads %3lld  ctx-switches %10lld  "
        "frames %10llu  re-plugs %5zu  failures %6llu\n",
        when, minutes, static_cast<long long>(s.residentKiB), static_cast<long long>(s.openFiles),
        static_cast<long long>(s.threads), static_cast<long long>(s.contextSwitchesAllTime),
        static_cast<unsigned long long>(scheduler_.stats().frames), replugs(),
        static_cast<unsigned long long>(failures_.count.load()));
    std::fflush(stdout);
  }

  std::size_t replugs() const { return replugCount_; }

  int verdict(const ProcessSample& base, const ProcessSample& last, double seconds,
              std::uint64_t frames, std::size_t cycles) {
    const long rssAllowed =
        std::max(options_.residentKiB, static_cast<long>(base.residentKiB / 20));
    const bool rssGrew = last.residentKiB - base.residentKiB > rssAllowed;
    const bool fdsGrew = last.openFiles - base.openFiles > options_.openFiles;
    const bool threadsGrew = last.threads - base.threads > options_.threads;
    std::printf(
        "soak growth after warm-up: rss %+lld KiB (allowed %ld), fds %+lld (allowed %ld), "
        "threads %+lld (allowed %ld)\n",
        static_cast<long long>(last.residentKiB - base.residentKiB), rssAllowed,
        static_cast<long long>(last.openFiles - base.openFiles), options_.openFiles,
        static_cast<long long>(last.threads - base.threads), options_.threads);
    std::printf(
        "soak wake-ups: %.1f per second over %.0f s (every thread the process had); "
        "%.1f per second from the live threads' counters\n",
        static_cast<double>(last.contextSwitchesAllTime - base.contextSwitchesAllTime) / seconds,
        seconds, static_cast<double>(last.contextSwitches - base.contextSwitches) / seconds);
    // Thread names: the simulator's threads ("zr-sim-...") stand in for the kernel and devices;
    // the rest are the program's own.
    std::map<std::string, std::int64_t> perName;
    for (const auto& [name, count] : last.switchesByName) {
      const auto before = base.switchesByName.find(name);
      perName[name] = count - (before != base.switchesByName.end() ? before->second : 0);
    }
    std::int64_t program = 0;
    std::int64_t simulator = 0;
    std::string detail;
    for (const auto& [name, count] : perName) {
      (name.starts_with("zr-sim") ? simulator : program) += count;
      detail += " " + name + " " + std::to_string(static_cast<long long>(count / seconds));
    }
    std::printf(
        "soak wake-ups of the program's threads: %.1f per second; of the simulator's: "
        "%.1f per second\nsoak wake-ups per second by thread:%s\n",
        static_cast<double>(program) / seconds, static_cast<double>(simulator) / seconds,
        detail.c_str());
    std::printf(
        "soak lighting: %.1f frames per second; %zu re-plugs, %llu reported failures, "
        "%zu cycles where a product did not come back\n",
        static_cast<double>(frames) / seconds, cycles,
        static_cast<unsigned long long>(failures_.count.load()), notBack_);
    const bool ok = !rssGrew && !fdsGrew && !threadsGrew && notBack_ == 0;
    std::printf("soak %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
  }

  const SoakOptions& options_;
  sim::SimTransport transport_;
  hid::DeviceTable table_;
  lighting::SteadyClock clock_;
  lighting::LightingScheduler scheduler_;
  FailureCounter failures_;
  devices::LightingDriver driver_;
  devices::DeviceManager manager_;
  std::set<DeviceKind> kinds_;
  std::size_t notBack_ = 0;
  std::size_t replugCount_ = 0;
};

}  // namespace
}  // namespace zr::soak

int main(int argc, char** argv) {
  using namespace zr;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const auto options = soak::parseSoakOptions(args, std::cerr);
  if (!options) {
    return 2;
  }
  std::string problem;
  const auto spec = sim::parseSimSpec(options->simulate, problem);
  if (!spec) {
    std::cerr << "zr_soak: --simulate: " << problem << "\n";
    return 2;
  }
  const soak::PrivateHome home;
  if (!home.ok()) {
    std::cerr << "zr_soak: no private data folder could be made\n";
    return 3;
  }
  // Unplugs make the models warn; the counts say enough, the lines would flood the log.
  std::atomic<std::uint64_t> warnings{0};
  log::setSink([&warnings](log::Level level, std::string_view) {
    if (level != log::Level::Trace) {
      ++warnings;
    }
  });
  int result = 0;
  {
    soak::Soak soak(*options, *spec);
    result = soak.run();
  }
  std::printf("soak log: %llu warnings and errors\n",
              static_cast<unsigned long long>(warnings.load()));
  log::setSink({});
  return result;
}

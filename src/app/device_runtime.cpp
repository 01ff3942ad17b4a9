#include "app/device_runtime.h"

#include "core/audio/headset_audio.h"
#include "core/devices/device_manager.h"
#include "core/devices/headset_device.h"
#include "core/devices/model_factories.h"
#include "platform/alsa/alsa_headset_audio.h"
#include "platform/linux/hidraw_transport.h"
#include "platform/linux/udev_arrival_monitor.h"
#include "platform/pipewire/headset_sound_opener.h"

namespace zr::app {

DeviceRuntime::DeviceRuntime(RuntimeOptions options, devices::DeviceObserver* observer) {
  if (options.simulate) {
    auto simulator =
        std::make_unique<sim::SimTransport>(*options.simulate, options.simulatorMemory);
    simulator_ = simulator.get();
    transport_ = std::move(simulator);
    table_ = hid::DeviceTable::fromExtensionText(sim::extensionText(), tableMessages_,
                                                 "simulated devices");
  } else {
    transport_ = std::make_unique<platform::HidrawTransport>();
    table_ = hid::DeviceTable::loadDefault(tableMessages_);
    // Where udev runs, the watch thread sleeps until a hidraw node comes or goes.
    arrivals_ = platform::openArrivalMonitor(options.systemRoot);
  }
  scheduler_ = std::make_unique<lighting::LightingScheduler>(clock_);
  driver_ = std::make_unique<devices::LightingDriver>(*scheduler_, clock_, observer);
  devices::DeviceManagerOptions managerOptions;
  managerOptions.scanInterval = options.scanInterval;
  managerOptions.arrivals = arrivals_.get();
  managerOptions.linkTimeouts = options.linkTimeouts;
  manager_ =
      std::make_unique<devices::DeviceManager>(*transport_, table_, driver_.get(), managerOptions);
  devices::registerBuiltInModels(*manager_);
}

DeviceRuntime::~DeviceRuntime() {
  stop();
}

audio::HeadsetAudio* DeviceRuntime::headsetAudio(devices::CTarvixUSBDevice* model) {
  auto* headset = dynamic_cast<devices::CTarvixRI6533Device*>(model);
  if (headset == nullptr) {
    return nullptr;
  }
  std::unique_ptr<audio::HeadsetAudio>& audio = headsetAudio_[model];
  if (!audio) {
    sim::SimTransport* simulator = simulator_;
    audio = std::make_unique<audio::HeadsetAudio>(
        *headset,
        [simulator](const std::string& hidPath) -> std::unique_ptr<audio::AudioConfig> {
          if (simulator != nullptr) {
            return simulator->audio().open(hidPath);
          }
          return platform::openHeadsetAudio(hidPath);
        },
        // The equaliser is shaped on the host for a real headset only: the simulated one has
        // no output on this system.
        simulator != nullptr
            ? audio::HeadsetAudio::HostOpener{}
            : audio::HeadsetAudio::HostOpener{&platform::pipewire::openHeadsetSound});
  }
  return audio.get();
}

void DeviceRuntime::start() {
  scheduler_->start();
  manager_->start();
}

void DeviceRuntime::stop() {
  if (stopped_) {
    return;
  }
  stopped_ = true;
  // No more events or worker tasks first; then the lighting registrations, which refer to the
  // models the manager still owns.
  manager_->stop();
  driver_->detachAll();
  scheduler_->stop();
}

}  // namespace zr::app

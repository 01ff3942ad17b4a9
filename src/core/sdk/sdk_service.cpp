#include "core/sdk/sdk_service.h"

#include <chrono>

namespace zr::sdk {

SdkService::SdkService(devices::DeviceManager& manager, devices::LightingDriver& driver)
    : backend_(manager, driver), server_(backend_) {}

SdkService::~SdkService() {
  stop();
}

bool SdkService::start(const ServerOptions& options) {
  return server_.start(options);
}

void SdkService::stop() {
  if (!server_.running()) {
    return;
  }
  server_.stop();
  backend_.releaseAll();
  // The releases are tasks on the models' workers; let them finish before the caller goes on
  // (and perhaps stops the devices).
  backend_.waitSettled(std::chrono::seconds(2));
}

}  // namespace zr::sdk

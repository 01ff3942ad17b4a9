#pragma once
// SdkService: the SDK server over a program's devices, as one object a front end switches on
// and off (the window's settings switch, zrctl serve). It owns the server and its view of the
// device models; stopping it closes every connection and gives every device a client drove
// back its profile's lighting.
//
//   SdkService service(manager, driver);
//   service.setControlListener([](bool inControl, const std::string& client) { ... });
//   if (!service.start({.address = "127.0.0.1", .port = 6742})) show(service.lastError());
//   ...
//   service.stop();
//
// The listener runs on the server's thread (a GUI re-posts it to its own). Threads: start,
// stop and lastError from one controlling thread; clientName from any.
// Lifetime: the manager and the driver must outlive the service (or its stop()).

#include <memory>
#include <string>

#include "core/devices/device_manager.h"
#include "core/devices/lighting_driver.h"
#include "core/sdk/model_backend.h"
#include "core/sdk/sdk_server.h"

namespace zr::sdk {

class SdkService {
 public:
  SdkService(devices::DeviceManager& manager, devices::LightingDriver& driver);
  ~SdkService();
  SdkService(const SdkService&) = delete;
  SdkService& operator=(const SdkService&) = delete;

  bool start(const ServerOptions& options);
  // Idempotent. Waits (bounded) until the devices' profile lighting has been written back.
  void stop();
  bool running() const { return server_.running(); }
  const std::string& lastError() const { return server_.lastError(); }
  std::uint16_t port() const { return server_.port(); }

  void setControlListener(SdkServer::ControlListener listener) {
    server_.setControlListener(std::move(listener));
  }
  // The client driving the lighting now, empty when none does.
  std::string clientName() const { return server_.clientName(); }

 private:
  ModelBackend backend_;
  SdkServer server_;
};

}  // namespace zr::sdk

#pragma once
// Device models on simulated products with their lighting run by the lighting driver on one
// scheduler. The scheduler has no thread here: the test moves a manual clock in 5 ms steps and
// runs what is due after each, so the frame counts depend on the clock only. The frames reach
// the simulator through the real command link and transport.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/devices/headset_device.h"
#include "core/devices/keyboard_device.h"
#include "core/devices/lighting_driver.h"
#include "core/devices/mouse_device.h"
#include "core/devices/mousepad_device.h"
#include "core/lighting/clock.h"
#include "core/lighting/keyboard_animation.h"
#include "core/lighting/lighting_scheduler.h"
#include "core/profiles/records.h"
#include "core/protocol/packet.h"
#include "devices_mouse/mouse_fixture.h"
#include "sim/firmware.h"
#include "sim/sim_paths.h"
#include "sim/sim_transport.h"

namespace zr::devices::testing {

// Lighting frames (0x12) a product received: one per request at offset 0. The requests wait for
// their replies, so the count is complete when the frame call returned.
inline int framesOf(sim::SimDevice& device) {
  int frames = 0;
  for (const auto& record : device.commandRequests()) {
    if (record.bytes[protocol::kCommandByte] == 0x12 &&
        record.bytes[protocol::kOffsetLowByte] == 0 &&
        record.bytes[protocol::kOffsetHighByte] == 0) {
      ++frames;
    }
  }
  return frames;
}

// LED output reports a headset received. They get no reply, so the simulator may still be
// taking the last ones: the count is read once it stopped moving.
inline int headsetReportsOf(sim::SimDevice& device) {
  const auto count = [&] {
    return device.withFirmware([](sim::CommandFirmware& f) {
      auto* headset = dynamic_cast<sim::HeadsetFirmware*>(&f);
      return headset != nullptr ? headset->ledReports() : -1;
    });
  };
  int last = count();
  int still = 0;
  for (int i = 0; i < 200 && still < 5; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const int now = count();
    still = now == last ? still + 1 : 0;
    last = now;
  }
  return last;
}

// Whole LED frames (twelve reports) a headset received: for frames that go out whole (the first
// one and every keep-alive).
inline int headsetFramesOf(sim::SimDevice& device) {
  return headsetReportsOf(device) / 12;
}

inline int deviceFrames(sim::SimDevice& device) {
  return device.product() == sim::SimProduct::Headset ? headsetFramesOf(device) : framesOf(device);
}

class LightingWiring : public ::testing::Test {
 protected:
  void SetUp() override { driver_ = std::make_unique<LightingDriver>(scheduler_, clock_); }
  void TearDown() override {
    for (auto& model : models_) {
      model->shutdown();  // no refresh reaches the driver any more
    }
    driver_.reset();
    models_.clear();
  }

  // A product with its model, link open and attached (profile loaded).
  CTarvixUSBDevice& open(sim::SimProduct product) {
    sim::SimDevice& device = transport_.addDevice(product);
    std::unique_ptr<CTarvixUSBDevice> model;
    bool receiver = false;
    switch (product) {
      case sim::SimProduct::KeyboardReceiver:
        receiver = true;
        [[fallthrough]];
      case sim::SimProduct::Keyboard:
        model = std::make_unique<CTarvixKeyboardDevice>(transport_);
        break;
      case sim::SimProduct::MouseReceiver:
        receiver = true;
        [[fallthrough]];
      case sim::SimProduct::Mouse:
        model = std::make_unique<CTarvixMouseDevice>(transport_);
        model->setLedCount(15);
        break;
      case sim::SimProduct::Pad:
        model = std::make_unique<CTarvixMousePadDevice>(transport_);
        model->setLedCount(15);
        break;
      case sim::SimProduct::Headset:
        model = std::make_unique<CTarvixRI6533Device>(transport_);
        break;
    }
    model->commandLink().setTimeouts(protocol::LinkTimeouts{150, 150, 150, 150});
    EXPECT_TRUE(
        model->commandLink().openInterface(sim::commandPath(transport_, device), receiver ? 2 : 1));
    EXPECT_EQ(model->onAttached(), 1);
    devices_.push_back(&device);
    models_.push_back(std::move(model));
    return *models_.back();
  }
  sim::SimDevice& device(std::size_t i) { return *devices_.at(i); }

  // Changes the model's working lighting record and tells the driver.
  void setLight(CTarvixUSBDevice& model, uint8_t mode, uint8_t speed = 2) {
    profiles::LightInfoRecord light = model.lightInfo();
    light.mode = mode;
    light.speed = speed;
    light.brightness = 4;
    light.red = 200;
    light.green = 40;
    light.blue = 10;
    const auto w = light.toWords();
    model.setLightingRecord(w[0], w[1], w[2], w[3]);
    driver_->lightingChanged(model);
  }

  // Moves the clock in 5 ms steps for `span`, running what is due after each step.
  void run(std::chrono::milliseconds span) {
    scheduler_.runDue();
    for (auto t = std::chrono::milliseconds(0); t < span; t += std::chrono::milliseconds(5)) {
      clock_.advance(std::chrono::milliseconds(5));
      scheduler_.runDue();
    }
  }

  DataHome home_;
  sim::SimTransport transport_;
  lighting::ManualClock clock_;
  lighting::LightingScheduler scheduler_{clock_};
  std::vector<std::unique_ptr<CTarvixUSBDevice>> models_;
  std::vector<sim::SimDevice*> devices_;
  std::unique_ptr<LightingDriver> driver_;
};

}  // namespace zr::devices::testing

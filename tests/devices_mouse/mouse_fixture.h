#pragma once
// A mouse model on a simulated mouse (cable or receiver) through the real command link, with the
// user data folder in a fresh temporary folder.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <json/json.h>

#include "common/data_home.h"
#include "common/eventually.h"
#include "core/devices/mouse_device.h"
#include "core/macro/macro_store.h"
#include "core/profiles/json_file.h"
#include "profiles/temp_folder.h"
#include "sim/sim_paths.h"
#include "sim/sim_transport.h"

namespace zr::devices::testing {

using namespace std::chrono_literals;

using zr::testing::DataHome;
using zr::testing::eventually;

// Command codes of the requests a product received, in order.
inline std::vector<int> commandCodes(sim::SimDevice& device) {
  std::vector<int> codes;
  for (const auto& record : device.commandRequests()) {
    codes.push_back(record.bytes[3]);
  }
  return codes;
}

// Requests with one command code.
inline std::vector<std::vector<uint8_t>> requestsOf(sim::SimDevice& device, uint8_t code) {
  std::vector<std::vector<uint8_t>> out;
  for (const auto& record : device.commandRequests()) {
    if (record.bytes[3] == code) {
      out.push_back(record.bytes);
    }
  }
  return out;
}

class MouseFixture : public ::testing::Test {
 protected:
  void SetUp() override { open(sim::SimProduct::Mouse); }

  void open(sim::SimProduct product) {
    model_.reset();
    device_ = &transport_.addDevice(product);
    model_ = std::make_unique<CTarvixMouseDevice>(transport_);
    model_->commandLink().setTimeouts(protocol::LinkTimeouts{200, 200, 200, 200});
    const bool receiver = product == sim::SimProduct::MouseReceiver;
    ASSERT_TRUE(model_->commandLink().openInterface(sim::commandPath(transport_, *device_),
                                                    receiver ? 2 : 1));
  }

  std::filesystem::path folder() const { return home_.kindFolder("mouse"); }

  // The current profile file's section, as stored.
  Json::Value storedSection() {
    profiles::CJsonFile file;
    const auto read = file.ReadChecked(folder() / (currentId() + ".Json"));
    return read.value["Device"][0];
  }
  std::string currentId() { return model_->profileName(); }

  std::vector<uint8_t> settingsMemory() {
    return device_->withFirmware([](sim::CommandFirmware& f) { return f.settings(); });
  }

  // Adds a macro with `events` key events to the mouse's macro list.
  void addMacro(std::size_t events) {
    std::filesystem::create_directories(folder());
    macro::MacroStore store(folder());
    const macro::Outcome added = store.add();
    ASSERT_TRUE(added.ok) << added.error;
    std::vector<macro::MacroEvent> list(events, macro::MacroEvent{"down", 10, 4, "5"});
    ASSERT_TRUE(store.saveEvents(added.index, list).ok);
  }

  DataHome home_;
  sim::SimTransport transport_;
  sim::SimDevice* device_ = nullptr;
  std::unique_ptr<CTarvixMouseDevice> model_;
};

}  // namespace zr::devices::testing

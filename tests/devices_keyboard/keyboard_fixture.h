/*
 * Shared fixture for keyboard tests: a keyboard model on a simulated keyboard or receiver, talking
 * through the real command link, with profiles and macros kept in a fresh data folder. FailureLog
 * is the model's observer and keeps the reported failures and the last power status. Helpers read
 * back what the simulated device received, by command code or as joined request data, and what its
 * firmware holds in settings and key-table memory. editProfile and addMacro change the profile
 * file and macro store on disk and make the model reload, so tests arrange state through files.
 */
#pragma once
// A keyboard model on a simulated keyboard through the real command link, with the user data
// folder in a fresh temporary folder and an observer that records the reported failures.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <json/json.h>

#include "common/data_home.h"
#include "common/eventually.h"
#include "core/devices/keyboard_device.h"
#include "core/macro/macro_store.h"
#include "core/profiles/json_file.h"
#include "core/protocol/packet.h"
#include "profiles/temp_folder.h"
#include "sim/firmware_tables.h"
#include "sim/sim_paths.h"
#include "sim/sim_transport.h"

namespace zr::devices::testing {

using namespace std::chrono_literals;

using zr::testing::DataHome;
using zr::testing::eventually;

class FailureLog : public DeviceObserver {
 public:
  void onOperationFailed(CTarvixUSBDevice* /*model*/, std::string_view operation, int32_t result,
                         std::string_view reason) override {
    // Callbacks and the test's reads share one mutex, so the model can report from another thread
    // while the test reads.
    std::lock_guard lock(mutex_);
    entries_.push_back(std::string(operation) + " (" + std::to_string(result) +
                       "): " + std::string(reason));
  }
  void onPowerStatus(CTarvixUSBDevice& /*model*/, std::span<const uint8_t> status) override {
    std::lock_guard lock(mutex_);
    power_.assign(status.begin(), status.end());
  }
  std::vector<std::string> entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }
  std::vector<uint8_t> power() const {
    std::lock_guard lock(mutex_);
    return power_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
  std::vector<uint8_t> power_;
};

// The data bytes of a request.
inline std::vector<uint8_t> dataOf(const std::vector<uint8_t>& packet) {
  // The length byte gives the data count, capped at 56. The packet must still be long enough for
  // kDataByte plus that count.
  const std::size_t n = std::min<std::size_t>(packet[protocol::kLengthByte], 56);
  return {packet.begin() + protocol::kDataByte, packet.begin() + protocol::kDataByte + n};
}

class KeyboardFixture : public ::testing::Test {
 protected:
  void SetUp() override { open(sim::SimProduct::Keyboard); }

  void open(sim::SimProduct product) {
    // The old model is released first, so it drops its link before another device is added. Each
    // open adds a device, so a later open talks to a new one.
    model_.reset();
    device_ = &transport_.addDevice(product);
    model_ = std::make_unique<CTarvixKeyboardDevice>(transport_);
    model_->setObserver(&failures_);
    // Uses 150 for each of the four link timeouts, so tests that drop replies get their failure
    // soon.
    model_->commandLink().setTimeouts(protocol::LinkTimeouts{150, 150, 150, 150});
    const bool receiver = product == sim::SimProduct::KeyboardReceiver;
    // A receiver is opened on interface 2, anything else on interface 1.
    ASSERT_TRUE(model_->commandLink().openInterface(sim::commandPath(transport_, *device_),
                                                    receiver ? 2 : 1));
  }

  CTarvixKeyboardDevice& model() { return *model_; }
  sim::SimDevice& device() { return *device_; }
  std::filesystem::path folder() const { return home_.kindFolder("keyboard"); }
  std::filesystem::path profileFile() { return model_->profilePath(); }

  std::vector<int> commandCodes() {
    std::vector<int> codes;
    for (const auto& record : device_->commandRequests()) {
      // Gives one code per logged request, in the order received, repeats included.
      codes.push_back(record.bytes[protocol::kCommandByte]);
    }
    return codes;
  }
  std::vector<std::vector<uint8_t>> requestsOf(protocol::Command command) {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& record : device_->commandRequests()) {
      if (record.bytes[protocol::kCommandByte] == protocol::code(command)) {
        out.push_back(record.bytes);
      }
    }
    return out;
  }
  // The data of every request with the command, joined.
  std::vector<uint8_t> payloadOf(protocol::Command command) {
    std::vector<uint8_t> all;
    for (const auto& packet : requestsOf(command)) {
      const auto data = dataOf(packet);
      all.insert(all.end(), data.begin(), data.end());
    }
    return all;
  }

  std::vector<uint8_t> settingsMemory() {
    return device_->withFirmware([](sim::CommandFirmware& f) { return f.settings(); });
  }
  std::vector<uint8_t> keyTableMemory() {
    return device_->withFirmware([](sim::CommandFirmware& f) { return f.keyTable(); });
  }
  void setSettingsBytes(std::size_t offset, const std::vector<uint8_t>& bytes) {
    device_->withFirmware([&](sim::CommandFirmware& f) {
      std::copy(bytes.begin(), bytes.end(), f.settings().begin() + static_cast<long>(offset));
      return 0;
    });
  }

  // The slot the simulated keyboard keeps the code of key position p at.
  static int simSlotOf(std::size_t position) {
    const auto& code = sim::keyboardPositionCodes()[position];
    const auto table = sim::keyboardKeyTable();
    // The table holds 3 bytes per slot, and the first slot whose bytes equal the position's code
    // wins. -1 means the code is absent.
    for (std::size_t k = 0; k * 3 < table.size(); ++k) {
      if (std::equal(code.begin(), code.end(), table.begin() + static_cast<long>(3 * k))) {
        return static_cast<int>(k);
      }
    }
    return -1;
  }

  // Edits the current profile file's device section and reloads the model from it.
  void editProfile(const std::function<void(Json::Value&)>& edit) {
    // Loading first ties profileFile() to the model's current profile. Only section Device[0] is
    // edited, and the second load makes the model take in the edit.
    ASSERT_EQ(model_->loadProfile(), 1);
    profiles::CJsonFile file;
    Json::Value document = file.Read(profileFile());
    edit(document["Device"][0]);
    ASSERT_TRUE(file.Write(profileFile(), document));
    ASSERT_EQ(model_->loadProfile(), 1);
  }
  std::string profileText() { return profiles::CJsonFile().ReadText(profileFile()); }

  // Adds a macro with `events` key events; returns its number.
  std::size_t addMacro(std::size_t events) {
    std::filesystem::create_directories(folder());
    macro::MacroStore store(folder());
    const macro::Outcome added = store.add();
    EXPECT_TRUE(added.ok) << added.error;
    // Every event is the same key-down record, so only the count changes the macro's size.
    std::vector<macro::MacroEvent> list(events, macro::MacroEvent{"down", 10, 4, "5"});
    EXPECT_TRUE(store.saveEvents(added.index, list).ok);
    return added.index;
  }

  // Declared first here and model_ last, so the model is destroyed before the transport and
  // observer it points at, and the data folder outlives them all.
  DataHome home_;
  FailureLog failures_;
  sim::SimTransport transport_;
  sim::SimDevice* device_ = nullptr;
  std::unique_ptr<CTarvixKeyboardDevice> model_;
};

}  // namespace zr::devices::testing

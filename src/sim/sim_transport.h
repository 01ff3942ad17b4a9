#pragma once
// SimTransport: the HID transport port served by simulated products. Enumeration lists the
// nodes of every attached product with their report descriptors; open() gives a socket-pair
// channel served by the node's thread, so the same I/O code runs as on /dev/hidraw*.
// Products can be plugged, unplugged and re-plugged at run time; a re-plug gives the nodes a
// new HID instance name, so presence sees a removal and an arrival.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/hid/hid_transport.h"
#include "sim/firmware.h"
#include "sim/sim_audio.h"
#include "sim/sim_memory_file.h"
#include "sim/sim_node.h"
#include "sim/sim_product_list.h"

namespace zr::sim {

class SimTransport;

// One simulated physical product and its HID nodes (interfaces).
class SimDevice {
 public:
  SimDevice(const SimDevice&) = delete;
  SimDevice& operator=(const SimDevice&) = delete;
  ~SimDevice();

  SimProduct product() const { return product_; }
  std::string_view name() const { return productName(product_); }
  UsbIds ids() const { return productIds(product_); }

  // The node that carries the command collection (interface 1; the headset's interface 3).
  SimNode& commandNode() { return *nodes_[commandIndex_]; }
  const SimNode& commandNode() const { return *nodes_[commandIndex_]; }
  std::size_t nodeCount() const { return nodes_.size(); }
  SimNode& node(std::size_t index) { return *nodes_[index]; }

  bool attached() const { return commandNode().attached(); }
  void unplug();
  // Attaches again with new instance names (a no-op while attached).
  void plug();
  void replug() {
    unplug();
    plug();
  }

  // The sync code report on the consumer-control collection. False when detached.
  bool emitSyncCode(uint16_t code) { return commandNode().emitSyncCode(code); }

  // Fault knobs and packet log of the command node.
  void setFaults(FaultKnobs faults) { commandNode().setFaults(std::move(faults)); }
  void updateFaults(const std::function<void(FaultKnobs&)>& change) {
    commandNode().updateFaults(change);
  }
  std::vector<PacketRecord> commandRequests() const { return commandNode().commandRequests(); }
  std::vector<PacketRecord> packetLog() const { return commandNode().packetLog(); }
  void clearPacketLog() { commandNode().clearPacketLog(); }

  // Runs f(CommandFirmware&) on the product's command firmware (for a receiver: the device
  // behind it) under the node's lock.
  template <class F>
  auto withFirmware(F&& f) {
    return commandNode().withFirmware([&](Firmware& firmware) {
      if (auto* receiver = dynamic_cast<ReceiverFirmware*>(&firmware)) {
        return f(receiver->device());
      }
      return f(static_cast<CommandFirmware&>(firmware));
    });
  }
  // Receivers only: whether the device behind the receiver answers. False for other products.
  bool setOnline(bool online);
  // The power status the device reports: battery level in percent and charge state
  // (kChargeOnBattery, kChargeCharging, kChargeCharged).
  void setPower(uint8_t level, uint8_t chargeState);
  // Overwrites one device information byte (hostile or odd devices). False when out of range.
  bool setDeviceInfoByte(std::size_t index, uint8_t value);

  // Created by SimTransport::addDevice, detached until plug().
  SimDevice(SimTransport& transport, SimProduct product);

 private:
  friend class SimTransport;
  // Keeps the device's memory in the file of folder: read at every plug, written on change.
  void keepMemoryIn(const std::filesystem::path& folder);
  void loadMemory();

  SimTransport& transport_;
  SimProduct product_;
  std::vector<std::unique_ptr<SimNode>> nodes_;
  std::size_t commandIndex_ = 0;
  // Used under the command node's lock only (plug and the node's after-command hook).
  std::shared_ptr<SimMemoryFile> memory_;
};

class SimTransport : public hid::HidTransport {
 public:
  SimTransport();
  // Attaches the listed products, in order. With a memory folder each product keeps its
  // memory there between runs (sim_memory_file.h); the products named with ":fresh" start
  // from their own memory (their file is removed first).
  explicit SimTransport(const SimSpec& spec,
                        std::optional<std::filesystem::path> memoryFolder = std::nullopt);
  ~SimTransport() override;
  SimTransport(const SimTransport&) = delete;
  SimTransport& operator=(const SimTransport&) = delete;

  // Adds a product, attached at once.
  SimDevice& addDevice(SimProduct product);
  std::size_t deviceCount() const;
  SimDevice& device(std::size_t index);
  // The first device of that product, or null.
  SimDevice* find(SimProduct product);

  bool enumerate(std::vector<hid::HidNodeInfo>& nodes) override;
  std::unique_ptr<hid::HidChannel> open(const std::string& nodePath, hid::OpenAccess access,
                                        hid::OpenError& error) override;
  bool isPresent(const std::string& nodePath, const std::string& instanceName) override;

  // The audio side: the simulated headset's sound card.
  SimAudio& audio() { return *audio_; }

 private:
  friend class SimDevice;
  std::string nextNodePath();
  std::string nextInstanceName(UsbIds ids);
  SimNode* findNode(const std::string& nodePath);

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<SimDevice>> devices_;
  std::optional<std::filesystem::path> memoryFolder_;
  int nextNode_ = 0;
  uint32_t nextInstance_ = 1;
  std::unique_ptr<SimAudio> audio_ = std::make_unique<SimAudio>(*this);
};

}  // namespace zr::sim

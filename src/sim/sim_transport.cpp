/*
 * Builds simulated devices out of SimNodes, one per USB interface, and serves them as a HID
 * transport. SimTransport owns the devices under its mutex and hands out node paths and instance
 * names from counters; enumerate lists only attached nodes, while open and isPresent find a node
 * by its path. When a memory folder is given, each device saves its command firmware after
 * answering commands and reloads it when plugged back in.
 */
#include "sim/sim_transport.h"

#include <cstdio>

#include "core/util/log.h"
#include "sim/report_descriptors.h"

namespace zr::sim {
namespace {

// Firmware versions (bcdDevice) of the simulated products.
uint16_t versionOf(SimProduct product) {
  // The switch names every enumerator; the trailing return only covers values outside the enum.
  switch (product) {
    case SimProduct::Keyboard:
      return 0x0105;
    case SimProduct::KeyboardReceiver:
    case SimProduct::MouseReceiver:
      return 0x0302;
    case SimProduct::Mouse:
      return 0x0210;
    case SimProduct::Pad:
      return 0x0100;
    case SimProduct::Headset:
      return 0x0112;
  }
  return 0x0100;
}

}  // namespace

// All nodes share the product's IDs and version. commandIndex_ is the index in nodes_ of the
// command interface node: 1, behind the boot interface, or 0 for the single-node pad and headset.
// Receivers wrap the product's firmware.
SimDevice::SimDevice(SimTransport& transport, SimProduct product)
    : transport_(transport), product_(product) {
  const UsbIds ids = productIds(product);
  auto addNode = [&](int interfaceNumber, std::vector<uint8_t> descriptor,
                     std::unique_ptr<Firmware> firmware) {
    SimNodeConfig config;
    config.nodePath = transport_.nextNodePath();
    config.vendorId = ids.vendorId;
    config.productId = ids.productId;
    config.version = versionOf(product);
    config.interfaceNumber = interfaceNumber;
    config.reportDescriptor = std::move(descriptor);
    nodes_.push_back(std::make_unique<SimNode>(std::move(config), std::move(firmware)));
  };
  switch (product) {
    case SimProduct::Keyboard:
      addNode(0, bootKeyboardDescriptor(), std::make_unique<BootInterfaceFirmware>());
      addNode(1, commandInterfaceDescriptor(), makeKeyboardFirmware());
      commandIndex_ = 1;
      break;
    case SimProduct::KeyboardReceiver:
      addNode(0, bootKeyboardDescriptor(), std::make_unique<BootInterfaceFirmware>());
      addNode(1, commandInterfaceDescriptor(),
              std::make_unique<ReceiverFirmware>(makeKeyboardFirmware()));
      commandIndex_ = 1;
      break;
    case SimProduct::Mouse:
      addNode(0, bootMouseDescriptor(), std::make_unique<BootInterfaceFirmware>());
      addNode(1, commandInterfaceDescriptor(), makeMouseFirmware());
      commandIndex_ = 1;
      break;
    case SimProduct::MouseReceiver:
      addNode(0, bootMouseDescriptor(), std::make_unique<BootInterfaceFirmware>());
      addNode(1, commandInterfaceDescriptor(),
              std::make_unique<ReceiverFirmware>(makeMouseFirmware()));
      commandIndex_ = 1;
      break;
    case SimProduct::Pad:
      addNode(1, commandInterfaceDescriptor(), makePadFirmware());
      commandIndex_ = 0;
      break;
    case SimProduct::Headset:
      addNode(3, headsetDescriptor(), makeHeadsetFirmware());
      commandIndex_ = 0;
      break;
  }
}

SimDevice::~SimDevice() = default;

void SimDevice::unplug() {
  for (auto& node : nodes_) {
    node->unplug();
  }
}

void SimDevice::keepMemoryIn(const std::filesystem::path& folder) {
  auto memory = std::make_shared<SimMemoryFile>(folder, product_);
  // The hook runs after every command packet. The save is retried each time, but only the first
  // failure is ever logged, since failed is never reset.
  commandNode().setAfterCommand([memory, failed = false](Firmware& firmware) mutable {
    CommandFirmware* device = commandFirmwareOf(firmware);
    std::string error;
    if (device != nullptr && !memory->saveIfChanged(*device, &error) && !failed) {
      failed = true;  // said once; the next change tries again
      log::warning("simulated device memory not kept: " + error);
    }
  });
  // memory_ is set through withFirmware, the same call loadMemory reads it through.
  withFirmware([&](CommandFirmware&) { memory_ = std::move(memory); });
}

void SimDevice::loadMemory() {
  std::string note;
  withFirmware([&](CommandFirmware& firmware) {
    if (memory_) {
      memory_->loadInto(firmware, &note);
    }
  });
  // The note is logged after withFirmware returns, outside the firmware call.
  if (!note.empty()) {
    log::warning(note);
  }
}

void SimDevice::plug() {
  // Memory is reloaded only when the command node was detached, so plugging an attached device
  // keeps the live firmware state; only detached nodes take fresh instance names.
  if (!commandNode().attached()) {
    // Another process may have changed the device's memory while it was away.
    loadMemory();
  }
  for (auto& node : nodes_) {
    if (!node->attached()) {
      node->plug(transport_.nextInstanceName(ids()));
    }
  }
}

bool SimDevice::setOnline(bool online) {
  return commandNode().withFirmware([online](Firmware& firmware) {
    // Only receiver firmware has an online state; other products return false.
    auto* receiver = dynamic_cast<ReceiverFirmware*>(&firmware);
    if (receiver == nullptr) {
      return false;
    }
    receiver->setOnline(online);
    return true;
  });
}

bool SimDevice::setDeviceInfoByte(std::size_t index, uint8_t value) {
  if (index >= kDeviceInfoSize) {
    return false;
  }
  withFirmware([&](CommandFirmware& firmware) { firmware.deviceInfo()[index] = value; });
  return true;
}

void SimDevice::setPower(uint8_t level, uint8_t chargeState) {
  withFirmware([&](CommandFirmware& firmware) {
    std::vector<uint8_t>& status = firmware.status();
    // A status vector no longer than kStatusCharge is left as it is.
    if (status.size() > kStatusCharge) {
      status[kStatusLevel] = level;
      status[kStatusCharge] = chargeState;
    }
  });
}

SimTransport::SimTransport() = default;

SimTransport::SimTransport(const SimSpec& spec, std::optional<std::filesystem::path> memoryFolder)
    : memoryFolder_(std::move(memoryFolder)) {
  // Saved memory of fresh products is removed before any device is added, since addDevice plugs
  // and so loads memory; a failed removal is only logged. Both sizes bound the loop, because a
  // hand-built spec may lack fresh entries.
  if (memoryFolder_) {
    for (std::size_t i = 0; i < spec.products.size() && i < spec.fresh.size(); ++i) {
      std::string error;
      if (spec.fresh[i] && !SimMemoryFile(*memoryFolder_, spec.products[i]).remove(&error)) {
        log::warning(error);
      }
    }
  }
  for (std::size_t i = 0; i < spec.products.size(); ++i) {
    SimDevice& device = addDevice(spec.products[i]);
    if (i < spec.power.size()) {
      const SimPower& power = spec.power[i];
      // An unset knob keeps the firmware's current status byte (0 if status is too short):
      // "mouse:level=15" sets level 15 and rewrites the charge byte unchanged.
      if (power.level || power.chargeState) {
        const std::vector<uint8_t> now =
            device.withFirmware([](CommandFirmware& firmware) { return firmware.status(); });
        device.setPower(
            power.level.value_or(now.size() > kStatusLevel ? now[kStatusLevel] : 0),
            power.chargeState.value_or(now.size() > kStatusCharge ? now[kStatusCharge] : 0));
      }
    }
  }
}

SimTransport::~SimTransport() = default;

SimDevice& SimTransport::addDevice(SimProduct product) {
  // The device is built and plugged before mutex_ is taken, because nextNodePath and
  // nextInstanceName lock the same non-recursive mutex and holding it here would deadlock. The
  // device joins enumeration only at push_back.
  auto device = std::make_unique<SimDevice>(*this, product);
  if (memoryFolder_) {
    device->keepMemoryIn(*memoryFolder_);
  }
  device->plug();
  std::lock_guard lock(mutex_);
  devices_.push_back(std::move(device));
  return *devices_.back();
}

std::size_t SimTransport::deviceCount() const {
  std::lock_guard lock(mutex_);
  return devices_.size();
}

SimDevice& SimTransport::device(std::size_t index) {
  std::lock_guard lock(mutex_);
  // at throws std::out_of_range on a bad index.
  return *devices_.at(index);
}

SimDevice* SimTransport::find(SimProduct product) {
  std::lock_guard lock(mutex_);
  for (auto& device : devices_) {
    if (device->product() == product) {
      // Returns the first device of that product when it appears twice.
      return device.get();
    }
  }
  return nullptr;
}

std::string SimTransport::nextNodePath() {
  std::lock_guard lock(mutex_);
  // The counter never goes back, so paths stay unique across devices.
  return "sim:hidraw" + std::to_string(nextNode_++);
}

std::string SimTransport::nextInstanceName(UsbIds ids) {
  std::lock_guard lock(mutex_);
  char text[32];
  // The counter is masked to 16 bits: vendor 0x294B, product 0x2004 and counter 7 give
  // "0003:294B:2004.0007".
  std::snprintf(text, sizeof text, "0003:%04X:%04X.%04X", ids.vendorId, ids.productId,
                static_cast<unsigned>(nextInstance_++ & 0xFFFF));
  return text;
}

SimNode* SimTransport::findNode(const std::string& nodePath) {
  std::lock_guard lock(mutex_);
  for (auto& device : devices_) {
    for (auto& node : device->nodes_) {
      if (node->nodePath() == nodePath) {
        return node.get();
      }
    }
  }
  return nullptr;
}

bool SimTransport::enumerate(std::vector<hid::HidNodeInfo>& nodes) {
  // The list is cleared first; detached nodes are left out and the result is always true.
  nodes.clear();
  std::lock_guard lock(mutex_);
  for (auto& device : devices_) {
    for (auto& node : device->nodes_) {
      if (node->attached()) {
        nodes.push_back(node->info());
      }
    }
  }
  return true;
}

std::unique_ptr<hid::HidChannel> SimTransport::open(const std::string& nodePath,
                                                    hid::OpenAccess access, hid::OpenError& error) {
  SimNode* node = findNode(nodePath);
  // Unknown paths fail with NotFound; otherwise SimNode::open decides.
  if (node == nullptr) {
    error = hid::OpenError::NotFound;
    return nullptr;
  }
  return node->open(access, error);
}

bool SimTransport::isPresent(const std::string& nodePath, const std::string& instanceName) {
  SimNode* node = findNode(nodePath);
  // Since plug takes a fresh instance name, a node that was unplugged and plugged back in is
  // absent under its old name.
  return node != nullptr && node->attached() && node->instanceName() == instanceName;
}

}  // namespace zr::sim

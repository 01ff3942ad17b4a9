#pragma once
// Firmware models: what a simulated product does with each command packet. They keep the
// device's memory (device information, settings blocks, key table, macro and fire-key memory,
// status bytes, LED state) and answer every command code with a status byte and a checksum.
// The node that serves a model (sim_node.h) calls it under its lock, one packet at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/protocol/packet.h"
#include "sim/firmware_tables.h"

namespace zr::sim {

using protocol::Packet;

// Reply status bytes of the models.
inline constexpr uint8_t kStatusOk = 0x00;
inline constexpr uint8_t kStatusBadRequest = 0xFF;  // unknown code, bad checksum or length
inline constexpr uint8_t kStatusOutOfRange = 0xFE;  // beyond the memory the command addresses

class Firmware {
 public:
  virtual ~Firmware() = default;
  // Answers one command packet (report ID 4). False: no reply is sent.
  virtual bool handleCommand(const Packet& request, Packet& reply) = 0;
  // Any other output report (report ID first). False when the model does not know it.
  virtual bool handleOutputReport(std::span<const uint8_t> report);
  // The input report that announces a sync code on the consumer-control collection.
  virtual std::vector<uint8_t> syncReport(uint16_t code) const = 0;
};

// The command set shared by every product; the product differs in its memory image.
class CommandFirmware : public Firmware {
 public:
  CommandFirmware(FirmwareImage image, uint8_t syncReportId);

  bool handleCommand(const Packet& request, Packet& reply) override;
  std::vector<uint8_t> syncReport(uint16_t code) const override;

  DeviceInfo& deviceInfo() { return deviceInfo_; }
  std::vector<uint8_t>& settings() { return settings_; }
  // The key table as the host last wrote it: the assignment each hardware slot acts on. It is
  // kept between runs with the rest of the device's memory.
  std::vector<uint8_t>& keyTable() { return keyTable_; }
  // The table "read key table" answers: the factory codes of the keys in slot order, which the
  // host uses to find each key's slot. Writing assignments never changes it, so a keyboard whose
  // keys were remapped (or swapped) before it was unplugged is still mapped slot by slot.
  std::vector<uint8_t>& factoryKeyTable() { return factoryKeyTable_; }
  std::vector<uint8_t>& secondaryTable() { return secondaryTable_; }
  std::vector<uint8_t>& macroMemory() { return macroMemory_; }
  std::vector<uint8_t>& fireKeyMemory() { return fireKeyMemory_; }
  std::vector<uint8_t>& status() { return status_; }
  std::vector<uint8_t>& ledFrame() { return ledFrame_; }
  std::vector<uint8_t>& indexedData() { return indexedData_; }
  std::size_t profileSpacing() const { return profileSpacing_; }
  uint8_t activeProfile() const { return settings_.empty() ? 0 : settings_[0]; }

  bool configuring() const { return configuring_; }
  int beginCount() const { return beginCount_; }
  int endCount() const { return endCount_; }
  bool hostLighting() const { return hostLighting_; }
  int lightingPackets() const { return lightingPackets_; }
  // Counts the commands that changed the memory a simulated device keeps between runs
  // (settings, per-key lights, macro and fire-key images), so its keeper can tell it changed.
  std::uint64_t memoryRevision() const { return memoryRevision_; }

 private:
  uint8_t answer(const Packet& request, Packet& reply);
  uint8_t answerChecked(const Packet& request, Packet& reply);
  static bool writesMemory(uint8_t command);

  DeviceInfo deviceInfo_;
  std::size_t profileSpacing_;
  std::vector<uint8_t> settings_;
  std::vector<uint8_t> factoryKeyTable_;
  std::vector<uint8_t> keyTable_;
  std::vector<uint8_t> secondaryTable_;
  std::vector<uint8_t> macroMemory_;
  std::vector<uint8_t> fireKeyMemory_;
  std::vector<uint8_t> status_;
  std::vector<uint8_t> ledFrame_;
  std::vector<uint8_t> indexedData_;
  uint8_t syncReportId_;
  bool configuring_ = false;
  int beginCount_ = 0;
  int endCount_ = 0;
  bool hostLighting_ = false;
  int lightingPackets_ = 0;
  std::uint64_t memoryRevision_ = 0;
};

// The headset also takes 17-byte LED output reports (report ID 0xFF): bank 0x22 or 0x44, a
// sub-command naming colour and LED range, seven channel values.
class HeadsetFirmware : public CommandFirmware {
 public:
  static constexpr std::size_t kLedCount = 13;
  HeadsetFirmware();

  bool handleOutputReport(std::span<const uint8_t> report) override;

  // channel[bank][colour][led]: bank 0 = 0x22, 1 = 0x44; colour 0 red, 1 green, 2 blue.
  using LedChannels = std::array<std::array<std::array<uint8_t, kLedCount>, 3>, 2>;
  const LedChannels& ledChannels() const { return ledChannels_; }
  int ledReports() const { return ledReports_; }

 private:
  LedChannels ledChannels_{};
  int ledReports_ = 0;
};

// A 2.4 GHz receiver with a keyboard or mouse behind it. It answers the link query itself
// (data byte 0xFF while the device is reachable) and, while the device is out of reach,
// answers every other command with command byte 0xAA.
class ReceiverFirmware : public Firmware {
 public:
  explicit ReceiverFirmware(std::unique_ptr<CommandFirmware> device);

  bool handleCommand(const Packet& request, Packet& reply) override;
  bool handleOutputReport(std::span<const uint8_t> report) override;
  std::vector<uint8_t> syncReport(uint16_t code) const override;

  void setOnline(bool online) { online_ = online; }
  bool online() const { return online_; }
  CommandFirmware& device() { return *device_; }

 private:
  std::unique_ptr<CommandFirmware> device_;
  bool online_ = true;
};

// The command firmware a node's firmware answers with (for a receiver: the device behind it);
// null for an interface without a command collection.
CommandFirmware* commandFirmwareOf(Firmware& firmware);

// Interface 0 of keyboards and mice: plain input, no command collection.
class BootInterfaceFirmware : public Firmware {
 public:
  bool handleCommand(const Packet& request, Packet& reply) override;
  std::vector<uint8_t> syncReport(uint16_t code) const override;
};

std::unique_ptr<CommandFirmware> makeKeyboardFirmware();
std::unique_ptr<CommandFirmware> makeMouseFirmware();
std::unique_ptr<CommandFirmware> makePadFirmware();
std::unique_ptr<HeadsetFirmware> makeHeadsetFirmware();

}  // namespace zr::sim

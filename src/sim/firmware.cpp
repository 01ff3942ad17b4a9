/*
 * Serves a simulated product's command traffic. handleCommand echoes the request header into a
 * zeroed reply, checks the request checksum, and dispatches the command code to a flag change or
 * to a bounded read or write on one of the memory regions built from a FirmwareImage. It then
 * seals the reply with the resulting status. HeadsetFirmware adds LED output reports on top of the
 * command set. ReceiverFirmware wraps a CommandFirmware and gates every call on its online flag,
 * and BootInterfaceFirmware answers nothing.
 */
#include "sim/firmware.h"

#include <algorithm>

#include "sim/report_descriptors.h"

namespace zr::sim {
namespace {

using namespace protocol;

void echoHeader(const Packet& request, Packet& reply) {
  // Zeroing first keeps data and status bytes of an earlier reply out of this one; only command,
  // length and offset are carried over from the request.
  reply.fill(0);
  reply[kReportIdByte] = kReportId;
  reply[kCommandByte] = request[kCommandByte];
  reply[kLengthByte] = request[kLengthByte];
  reply[kOffsetLowByte] = request[kOffsetLowByte];
  reply[kOffsetHighByte] = request[kOffsetHighByte];
}

uint8_t readRegion(std::span<const uint8_t> region, const Packet& request, Packet& reply) {
  const std::size_t n = request[kLengthByte];
  const std::size_t offset = packetOffset(request);
  // Both an over-long length and a span past the region's end give kStatusBadRequest. Example: the
  // 34-byte device record read at offset 30 with length 8 reaches byte 38 and fails, and an empty
  // region fails any read of length 1 or more.
  if (n > kMaxPacketData || offset + n > region.size()) {
    return kStatusBadRequest;
  }
  std::copy_n(region.begin() + static_cast<std::ptrdiff_t>(offset), n, reply.begin() + kDataByte);
  return kStatusOk;
}

uint8_t writeRegion(std::span<uint8_t> region, const Packet& request) {
  const std::size_t n = request[kLengthByte];
  const std::size_t offset = packetOffset(request);
  if (n > kMaxPacketData) {
    return kStatusBadRequest;
  }
  // Unlike reads, a span past the end gives kStatusOutOfRange; with fireKeyCapacity 0 every
  // fire-key write of length 1 or more lands here, while length 0 succeeds and copies nothing.
  if (offset + n > region.size()) {
    return kStatusOutOfRange;
  }
  std::copy_n(request.begin() + kDataByte, n, region.begin() + static_cast<std::ptrdiff_t>(offset));
  return kStatusOk;
}

std::vector<uint8_t> consumerReport(uint8_t reportId, uint16_t code) {
  // Report ID, then the 16-bit code low byte first: code 0x01E2 gives {reportId, 0xE2, 0x01}.
  return {reportId, static_cast<uint8_t>(code & 0xFF), static_cast<uint8_t>(code >> 8)};
}

}  // namespace

bool Firmware::handleOutputReport(std::span<const uint8_t> /*report*/) {
  // Models that take only command packets reject every other output report.
  return false;
}

// keyTable_ copies factoryKeyTable_ after that member has taken the image's table, which depends
// on factoryKeyTable_ being declared first; both start equal and only keyTable_ changes as the
// host writes.
CommandFirmware::CommandFirmware(FirmwareImage image, uint8_t syncReportId)
    : deviceInfo_(image.deviceInfo),
      profileSpacing_(image.profileSpacing),
      settings_(std::move(image.settings)),
      factoryKeyTable_(std::move(image.keyTable)),
      keyTable_(factoryKeyTable_),
      secondaryTable_(image.secondaryTableSize, 0),
      macroMemory_(image.macroCapacity, 0),
      fireKeyMemory_(image.fireKeyCapacity, 0),
      status_(std::move(image.status)),
      ledFrame_(image.ledFrameSize, 0),
      indexedData_(image.indexedDataSize, 0),
      syncReportId_(syncReportId) {
  // The secondary table holds one flag byte per key slot.
  for (std::size_t i = 0; i < secondaryTable_.size(); ++i) {
    // Existing key slots get 0x01 and the rest 0x00: the keyboard's 378-byte table has 126 slots,
    // so bytes 0..125 of its 170-byte secondary table are 0x01.
    secondaryTable_[i] = static_cast<uint8_t>(i < factoryKeyTable_.size() / 3 ? 0x01 : 0x00);
  }
}

bool CommandFirmware::handleCommand(const Packet& request, Packet& reply) {
  echoHeader(request, reply);
  // The reply is sealed only after the status and any data are in place; returning true gives
  // every command a reply, rejected ones included.
  reply[kStatusByte] = answer(request, reply);
  sealPacket(reply);
  return true;
}

uint8_t CommandFirmware::answer(const Packet& request, Packet& reply) {
  const uint16_t sum = packetChecksum(request);
  // A mismatch rejects the packet before dispatch, so no memory, flag or counter changes.
  if (request[kChecksumLowByte] != (sum & 0xFF) || request[kChecksumHighByte] != (sum >> 8)) {
    return kStatusBadRequest;
  }
  const uint8_t status = answerChecked(request, reply);
  // Only successful writes count: a write failing its range check leaves memoryRevision_ as it
  // was.
  if (status == kStatusOk && writesMemory(request[kCommandByte])) {
    ++memoryRevision_;
  }
  return status;
}

bool CommandFirmware::writesMemory(uint8_t command) {
  // LightingFrame writes ledFrame_ but is not listed, so streamed frames never bump
  // memoryRevision_.
  const auto written = static_cast<Command>(command);
  return written == Command::WriteBlock || written == Command::WriteKeyTable ||
         written == Command::WriteIndexedData || written == Command::WriteMacroImage ||
         written == Command::WriteFireKeyImage;
}

uint8_t CommandFirmware::answerChecked(const Packet& request, Packet& reply) {
  switch (static_cast<Command>(request[kCommandByte])) {
    case Command::BeginConfiguration:
      configuring_ = true;
      ++beginCount_;
      return kStatusOk;
    case Command::EndConfiguration:
      configuring_ = false;
      ++endCount_;
      return kStatusOk;
    case Command::ReadDeviceInfo:
      return readRegion(deviceInfo_, request, reply);
    case Command::ReadBlock:
      return readRegion(settings_, request, reply);
    case Command::WriteBlock:
      return writeRegion(settings_, request);
    case Command::ReadKeyTable:
      // Reads come from factoryKeyTable_ while writes go to keyTable_, so the host never reads
      // back its own assignments.
      return readRegion(factoryKeyTable_, request, reply);
    case Command::WriteKeyTable:
      return writeRegion(keyTable_, request);
    case Command::WriteIndexedData:
      return writeRegion(indexedData_, request);
    case Command::LightingFrame:
      // Counted before the range check, so rejected frames count too.
      ++lightingPackets_;
      return writeRegion(ledFrame_, request);
    case Command::WriteMacroImage:
      return writeRegion(macroMemory_, request);
    case Command::WriteFireKeyImage:
      return writeRegion(fireKeyMemory_, request);
    case Command::ReadStatus:
      return readRegion(status_, request, reply);
    case Command::ReadSecondaryTable:
      return readRegion(secondaryTable_, request, reply);
    case Command::HostLightingOn:
      hostLighting_ = true;
      return kStatusOk;
    case Command::QueryLink:
      reply[kDataByte] = 0xFF;  // a cable device always answers itself
      return kStatusOk;
  }
  // Codes outside the enum leave the switch and land here.
  return kStatusBadRequest;
}

std::vector<uint8_t> CommandFirmware::syncReport(uint16_t code) const {
  return consumerReport(syncReportId_, code);
}

HeadsetFirmware::HeadsetFirmware() : CommandFirmware(headsetImage(), kHeadsetConsumerReportId) {}

bool HeadsetFirmware::handleOutputReport(std::span<const uint8_t> report) {
  // A lower-range report reads bytes 4..10, so 11 bytes is the shortest accepted report.
  if (report.size() < 11 || report[0] != kHeadsetLedReportId) {
    return false;
  }
  std::size_t bank;
  if (report[1] == 0x22) {
    bank = 0;
  } else if (report[1] == 0x44) {
    bank = 1;
  } else {
    return false;
  }
  const uint8_t sub = report[2];
  if (sub < 0xAA || sub > 0xAF) {
    return false;
  }
  // 0xAA..0xAC set red, green, blue for LEDs 0..6 and 0xAD..0xAF the same colours for LEDs 7..12;
  // 0xAE gives (0xAE - 0xAA) % 3 = 1, green, upper range.
  const std::size_t colour = (sub - 0xAA) % 3;
  const bool upper = sub >= 0xAD;  // LEDs 7..12 (six values) instead of 0..6 (seven)
  const std::size_t first = upper ? 7 : 0;
  const std::size_t count = upper ? 6 : 7;
  for (std::size_t i = 0; i < count; ++i) {
    ledChannels_[bank][colour][first + i] = report[4 + i];
  }
  // Only accepted reports are counted.
  ++ledReports_;
  return true;
}

ReceiverFirmware::ReceiverFirmware(std::unique_ptr<CommandFirmware> device)
    : device_(std::move(device)) {}

bool ReceiverFirmware::handleCommand(const Packet& request, Packet& reply) {
  // Answered by the receiver itself, so the device's counters never see it; the status byte stays
  // 0 from echoHeader's fill.
  if (request[kCommandByte] == code(Command::QueryLink)) {
    echoHeader(request, reply);
    reply[kDataByte] = online_ ? 0xFF : 0x00;
    sealPacket(reply);
    return true;
  }
  if (!online_) {
    // Offline, every other command gets the link query's code, zero status and data, and never
    // reaches the device.
    echoHeader(request, reply);
    reply[kCommandByte] = code(Command::QueryLink);
    sealPacket(reply);
    return true;
  }
  return device_->handleCommand(request, reply);
}

bool ReceiverFirmware::handleOutputReport(std::span<const uint8_t> report) {
  // Offline, reports are dropped before the device sees them.
  return online_ && device_->handleOutputReport(report);
}

std::vector<uint8_t> ReceiverFirmware::syncReport(uint16_t code) const {
  // Forwarded even while offline.
  return device_->syncReport(code);
}

CommandFirmware* commandFirmwareOf(Firmware& firmware) {
  // Tried first because a receiver is not a CommandFirmware; a HeadsetFirmware passes the second
  // cast, a BootInterfaceFirmware gives null.
  if (auto* receiver = dynamic_cast<ReceiverFirmware*>(&firmware)) {
    return &receiver->device();
  }
  return dynamic_cast<CommandFirmware*>(&firmware);
}

bool BootInterfaceFirmware::handleCommand(const Packet& /*request*/, Packet& /*reply*/) {
  // False: no reply at all.
  return false;
}

std::vector<uint8_t> BootInterfaceFirmware::syncReport(uint16_t /*code*/) const {
  return {};
}

std::unique_ptr<CommandFirmware> makeKeyboardFirmware() {
  // Keyboard, mouse and pad share kConsumerReportId; the headset constructor uses its own ID.
  return std::make_unique<CommandFirmware>(keyboardImage(), kConsumerReportId);
}

std::unique_ptr<CommandFirmware> makeMouseFirmware() {
  return std::make_unique<CommandFirmware>(mouseImage(), kConsumerReportId);
}

std::unique_ptr<CommandFirmware> makePadFirmware() {
  return std::make_unique<CommandFirmware>(padImage(), kConsumerReportId);
}

std::unique_ptr<HeadsetFirmware> makeHeadsetFirmware() {
  return std::make_unique<HeadsetFirmware>();
}

}  // namespace zr::sim

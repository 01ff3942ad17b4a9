/*
 * Builds, seals and traces the fixed 64-byte command packets. The request builders call sealPacket
 * last, because the checksum covers command, length, offset, status and data, so any later change
 * to those bytes needs a new seal. tracePacket formats two 32-byte lines into stack buffers and
 * passes them to the trace channel.
 */
#include "core/protocol/packet.h"

#include <algorithm>
#include <string_view>

#include "core/util/log.h"

namespace zr::protocol {

uint16_t packetChecksum(std::span<const uint8_t, kPacketSize> packet) {
  uint32_t sum = 0;
  // Starting at the command byte leaves the report ID and the checksum bytes themselves out of the
  // sum; command 0x05 with length 24 and nothing else gives 0x05 + 0x18 = 0x001D.
  for (std::size_t i = kCommandByte; i < kPacketSize; ++i) {
    sum += packet[i];
  }
  return static_cast<uint16_t>(sum & 0xFFFFu);
}

void sealPacket(std::span<uint8_t, kPacketSize> packet) {
  const uint16_t sum = packetChecksum(packet);
  packet[kChecksumLowByte] = static_cast<uint8_t>(sum & 0xFF);
  // Little-endian: a sum of 0x1234 stores 0x34 in byte 1 and 0x12 in byte 2.
  packet[kChecksumHighByte] = static_cast<uint8_t>(sum >> 8);
}

void buildRequest(Packet& packet, uint8_t commandCode, uint16_t offset,
                  std::span<const uint8_t> data) {
  packet.fill(0);
  // Data beyond 56 bytes would overrun the packet, so it is cut and the length byte holds the
  // count actually copied.
  const std::size_t length = std::min(data.size(), kMaxPacketData);
  packet[kReportIdByte] = kReportId;
  packet[kCommandByte] = commandCode;
  packet[kLengthByte] = static_cast<uint8_t>(length);
  packet[kOffsetLowByte] = static_cast<uint8_t>(offset & 0xFF);
  packet[kOffsetHighByte] = static_cast<uint8_t>(offset >> 8);
  std::copy_n(data.begin(), length, packet.begin() + kDataByte);
  sealPacket(packet);
}

void buildReadRequest(Packet& packet, uint8_t commandCode, uint8_t length, uint16_t offset) {
  buildRequest(packet, commandCode, offset);
  // buildRequest sealed the packet with length 0, so changing the length byte requires a second
  // seal.
  packet[kLengthByte] = length;
  sealPacket(packet);
}

std::size_t formatTraceLine(std::span<const uint8_t, kPacketSize> packet, std::size_t first,
                            TraceLine& line) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t at = 0;
  for (std::size_t i = 0; i < 32; ++i) {
    const uint8_t byte = packet[first + i];
    line[at++] = kHex[byte >> 4];
    line[at++] = kHex[byte & 0x0F];
    // No spacing follows the 32nd byte, so the line ends in a hex digit.
    if (i == 31) {
      break;
    }
    const std::size_t inGroup = i % 4;
    if (inGroup != 3) {
      line[at++] = ' ';
    } else {
      // Three spaces after each of the first three groups, two after the later ones.
      const std::size_t group = i / 4;
      // Line length: 64 hex digits, 24 single spaces inside the eight groups and 3 x 3 + 4 x 2 =
      // 17 after groups, which makes 105 characters plus the terminator, within 128.
      const std::size_t gap = group < 3 ? 3 : 2;
      for (std::size_t s = 0; s < gap; ++s) {
        line[at++] = ' ';
      }
    }
  }
  line[at] = '\0';
  return at;
}

void tracePacket(const char* heading, std::span<const uint8_t, kPacketSize> packet) {
  // Checked first, so no formatting work is done while tracing is off.
  if (!log::traceEnabled()) {
    return;
  }
  TraceLine first{};
  TraceLine second{};
  const std::size_t firstLength = formatTraceLine(packet, 0, first);
  const std::size_t secondLength = formatTraceLine(packet, 32, second);
  log::traceBlock({heading, std::string_view(first.data(), firstLength),
                   std::string_view(second.data(), secondLength)});
}

}  // namespace zr::protocol

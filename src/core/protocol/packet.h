#pragma once
// The 64-byte command packet shared by every product: report ID 4, a 16-bit additive checksum,
// command code, data length, offset, status and up to 56 data bytes. Requests and replies have
// the same layout; they live in fixed buffers so that no exchange allocates.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zr::protocol {

inline constexpr std::size_t kPacketSize = 64;
inline constexpr uint8_t kReportId = 4;
inline constexpr std::size_t kMaxPacketData = 56;  // bytes 8 .. 63

// Byte positions within a packet.
inline constexpr std::size_t kReportIdByte = 0;
inline constexpr std::size_t kChecksumLowByte = 1;
inline constexpr std::size_t kChecksumHighByte = 2;
inline constexpr std::size_t kCommandByte = 3;
inline constexpr std::size_t kLengthByte = 4;
inline constexpr std::size_t kOffsetLowByte = 5;
inline constexpr std::size_t kOffsetHighByte = 6;
inline constexpr std::size_t kStatusByte = 7;
inline constexpr std::size_t kDataByte = 8;

// Reply status bytes that mean failure; any other status is success.
inline constexpr uint8_t kStatusError = 0xFF;
inline constexpr uint8_t kStatusRejected = 0xFE;

using Packet = std::array<uint8_t, kPacketSize>;

// Command codes.
enum class Command : uint8_t {
  BeginConfiguration = 0x01,
  EndConfiguration = 0x02,
  ReadDeviceInfo = 0x03,
  ReadBlock = 0x05,
  WriteBlock = 0x06,
  ReadKeyTable = 0x07,
  WriteKeyTable = 0x09,
  WriteIndexedData = 0x0B,
  LightingFrame = 0x12,
  WriteMacroImage = 0x15,
  WriteFireKeyImage = 0x17,
  ReadStatus = 0x1A,
  ReadSecondaryTable = 0x1B,
  HostLightingOn = 0x1C,
  QueryLink = 0xAA,
};

inline constexpr uint8_t code(Command command) {
  return static_cast<uint8_t>(command);
}

// Sum of bytes 3 .. 63 as unsigned bytes, low 16 bits.
uint16_t packetChecksum(std::span<const uint8_t, kPacketSize> packet);

// Stores packetChecksum() little-endian in bytes 1 and 2.
void sealPacket(std::span<uint8_t, kPacketSize> packet);

// Clears the packet and fills a request: report ID 4, the code, data length (data.size(),
// at most 56; longer data is cut), the 16-bit offset, status 0, the data and the checksum.
void buildRequest(Packet& packet, uint8_t commandCode, uint16_t offset,
                  std::span<const uint8_t> data = {});
// As above for a request that carries a length but no data (reads): byte 4 = length.
void buildReadRequest(Packet& packet, uint8_t commandCode, uint8_t length, uint16_t offset);

inline uint16_t packetOffset(const Packet& packet) {
  return static_cast<uint16_t>(packet[kOffsetLowByte] | (packet[kOffsetHighByte] << 8));
}

// The three lines a packet trace consists of: a heading, then bytes 0-31 and 32-63 in groups
// of four (three spaces after each of the first three groups, two after the later ones).
// Formats into a caller's buffer so that tracing needs no heap work of its own.
inline constexpr std::size_t kTraceLineCapacity = 128;
using TraceLine = std::array<char, kTraceLineCapacity>;
// Formats bytes [first, first + 32) of packet into line; returns the text length.
std::size_t formatTraceLine(std::span<const uint8_t, kPacketSize> packet, std::size_t first,
                            TraceLine& line);
// Writes heading and the two byte lines through the logging facade's trace channel.
void tracePacket(const char* heading, std::span<const uint8_t, kPacketSize> packet);

}  // namespace zr::protocol

/*
 * Checks the 64-byte request layout. Byte 0 holds report ID 4, bytes 1–2 a 16-bit checksum stored
 * low byte first, byte 3 the command, byte 4 the data length, bytes 5–6 the offset low byte first,
 * and byte 7 zero. Data follow from byte 8 and are cut at 56 bytes. The checksum sums bytes 3..63
 * and keeps the low 16 bits. formatTraceLine renders 32 bytes per line.
 */
#include "core/protocol/packet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr::protocol {
namespace {

TEST(Packet, BeginConfigurationRequestIsExact) {
  Packet packet;
  // The 0xEE fill checks that buildRequest overwrites every byte it does not set.
  packet.fill(0xEE);  // building must clear what was there
  buildRequest(packet, code(Command::BeginConfiguration), 0);
  Packet expected{};
  expected[0] = 0x04;
  expected[1] = 0x01;
  expected[2] = 0x00;
  expected[3] = 0x01;
  EXPECT_EQ(packet, expected);
}

TEST(Packet, RequestWithDataCarriesLengthOffsetAndChecksum) {
  const std::vector<uint8_t> data = {0x10, 0x20, 0xFF};
  Packet packet;
  buildRequest(packet, code(Command::WriteBlock), 0x0140, data);
  EXPECT_EQ(packet[0], 4);
  EXPECT_EQ(packet[3], 0x06);
  EXPECT_EQ(packet[4], 3);
  // Offset 0x0140 is stored low byte first: 0x40, then 0x01.
  EXPECT_EQ(packet[5], 0x40);
  EXPECT_EQ(packet[6], 0x01);
  EXPECT_EQ(packet[7], 0);
  EXPECT_EQ(packet[8], 0x10);
  EXPECT_EQ(packet[9], 0x20);
  EXPECT_EQ(packet[10], 0xFF);
  EXPECT_EQ(packet[11], 0);
  // 0x06 + 3 + 0x40 + 0x01 + 0x10 + 0x20 + 0xFF = 0x179
  EXPECT_EQ(packet[1], 0x79);
  EXPECT_EQ(packet[2], 0x01);
}

TEST(Packet, ChecksumKeepsLowSixteenBitsAndSkipsHeaderBytes) {
  Packet packet{};
  packet.fill(0xFF);  // bytes 3..63: 61 x 255 = 15555 = 0x3CC3
  EXPECT_EQ(packetChecksum(packet), 0x3CC3);
  packet[0] = 0;
  packet[1] = 0;
  packet[2] = 0;
  EXPECT_EQ(packetChecksum(packet), 0x3CC3);
  // sealPacket stores the checksum 0x3CC3 as 0xC3 at byte 1 and 0x3C at byte 2.
  sealPacket(packet);
  EXPECT_EQ(packet[1], 0xC3);
  EXPECT_EQ(packet[2], 0x3C);
}

TEST(Packet, DataLongerThanOnePacketIsCut) {
  const std::vector<uint8_t> data(80, 0x01);
  Packet packet;
  buildRequest(packet, code(Command::WriteMacroImage), 0, data);
  // Of 80 bytes only 56 fit in bytes 8..63, so the length byte reads 56 and the last packet byte
  // still holds data.
  EXPECT_EQ(packet[4], 56);
  EXPECT_EQ(packet[63], 0x01);
}

TEST(Packet, ReadRequestCarriesLengthWithoutData) {
  Packet packet;
  buildReadRequest(packet, code(Command::ReadDeviceInfo), 34, 0);
  EXPECT_EQ(packet[3], 0x03);
  EXPECT_EQ(packet[4], 34);
  EXPECT_EQ(packet[8], 0);
  // With no data, the checksum is 0x03 + 34 = 37 = 0x25, which lands in byte 1.
  EXPECT_EQ(packetChecksum(packet), 0x03 + 34);
  EXPECT_EQ(packet[1], 0x25);
}

TEST(Packet, TraceLinesGroupBytesByFour) {
  Packet packet{};
  for (std::size_t i = 0; i < packet.size(); ++i) {
    packet[i] = static_cast<uint8_t>(i);
  }
  TraceLine line{};
  // Writes lowercase hex in groups of four; the first four groups are separated by three spaces,
  // the later ones by two. The second call at offset 32 renders bytes 32..63.
  const std::size_t length = formatTraceLine(packet, 0, line);
  EXPECT_EQ(std::string(line.data(), length),
            "00 01 02 03   04 05 06 07   08 09 0a 0b   0c 0d 0e 0f  10 11 12 13  14 15 16 17  "
            "18 19 1a 1b  1c 1d 1e 1f");
  const std::size_t second = formatTraceLine(packet, 32, line);
  EXPECT_EQ(std::string(line.data(), second),
            "20 21 22 23   24 25 26 27   28 29 2a 2b   2c 2d 2e 2f  30 31 32 33  34 35 36 37  "
            "38 39 3a 3b  3c 3d 3e 3f");
}

}  // namespace
}  // namespace zr::protocol

/*
 * Drives the simulated firmware with request packets and checks the replies byte by byte. The
 * keyboard answers each listed command with the code echoed at byte 3, a status at byte 7 and a
 * checksum at bytes 1 and 2, and gives a failing status for malformed requests. A receiver
 * wrapping the mouse still answers when set offline, and the headset stores LED output reports by
 * bank. The built-in tables are checked for key codes, slot counts and device-information fields.
 */
#include "sim/firmware.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sim/firmware_tables.h"
#include "sim/report_descriptors.h"

namespace zr::sim {
namespace {

using protocol::buildReadRequest;
using protocol::buildRequest;
using protocol::Command;
using protocol::packetChecksum;

// The checksum is stored low byte first: a sum of 0x1234 needs byte 1 to be 0x34 and byte 2 to be
// 0x12.
bool checksumValid(const Packet& packet) {
  const uint16_t sum = packetChecksum(packet);
  return packet[1] == (sum & 0xFF) && packet[2] == (sum >> 8);
}

TEST(Firmware, AnswersEveryCommandCodeWithStatusAndChecksum) {
  auto keyboard = makeKeyboardFirmware();
  const std::vector<uint8_t> codes = {0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x09, 0x0B,
                                      0x12, 0x15, 0x17, 0x1A, 0x1B, 0x1C, 0xAA};
  for (uint8_t code : codes) {
    Packet request;
    buildReadRequest(request, code, 4, 0);
    if (code == 0x17) {
      buildRequest(request, code, 0);  // the keyboard has no fire-key memory
    }
    Packet reply;
    ASSERT_TRUE(keyboard->handleCommand(request, reply)) << int(code);
    EXPECT_EQ(reply[0], 4);
    EXPECT_EQ(reply[3], code);
    EXPECT_EQ(reply[7], kStatusOk) << int(code);
    EXPECT_TRUE(checksumValid(reply)) << int(code);
  }
}

TEST(Firmware, RefusesBadRequests) {
  auto keyboard = makeKeyboardFirmware();
  Packet reply;
  struct Case {
    const char* name;
    Packet request;
    uint8_t status;
  };
  std::vector<Case> cases;
  Packet p;
  buildRequest(p, 0x42, 0);
  cases.push_back({"unknown code", p, kStatusBadRequest});
  buildRequest(p, 0x01, 0);
  // Flipping the lowest bit of the checksum's low byte leaves the rest of the request intact.
  p[1] ^= 0x01;
  cases.push_back({"bad checksum", p, kStatusBadRequest});
  buildReadRequest(p, 0x03, 24, 24);
  cases.push_back({"read past device information", p, kStatusBadRequest});
  buildReadRequest(p, 0x03, 57, 0);
  cases.push_back({"length above 56", p, kStatusBadRequest});
  const std::vector<uint8_t> data(10, 1);
  // Ten bytes written at 4090 end at 4100, past the keyboard's macro capacity. This is refused as
  // out of range, not as a bad request.
  buildRequest(p, 0x15, 4090, data);
  cases.push_back({"macro past capacity", p, kStatusOutOfRange});
  for (const Case& c : cases) {
    keyboard->handleCommand(c.request, reply);
    EXPECT_EQ(reply[7], c.status) << c.name;
    EXPECT_TRUE(checksumValid(reply)) << c.name;
  }
}

// Online, the 0xAA query reports 0xFF at byte 8 and offline 0x00. While offline, a
// device-information read is answered with code 0xAA instead of 0x03, still checksummed.
TEST(Firmware, ReceiverAnswersForAnUnreachableDevice) {
  ReceiverFirmware receiver(makeMouseFirmware());
  Packet query;
  buildRequest(query, 0xAA, 0);
  Packet info;
  buildReadRequest(info, 0x03, 24, 0);
  Packet reply;
  receiver.handleCommand(query, reply);
  EXPECT_EQ(reply[8], 0xFF);
  receiver.setOnline(false);
  receiver.handleCommand(query, reply);
  EXPECT_EQ(reply[3], 0xAA);
  EXPECT_EQ(reply[8], 0x00);
  receiver.handleCommand(info, reply);
  EXPECT_EQ(reply[3], 0xAA);
  EXPECT_TRUE(checksumValid(reply));
  receiver.setOnline(true);
  receiver.handleCommand(info, reply);
  EXPECT_EQ(reply[3], 0x03);
  EXPECT_EQ(reply[8 + kInfoKeySlots], 16);
}

TEST(Firmware, HeadsetKeepsLedReports) {
  auto headset = makeHeadsetFirmware();
  std::vector<uint8_t> report(kHeadsetLedReportSize, 0);
  report[0] = 0xFF;
  report[1] = 0x44;
  report[2] = 0xAE;  // green of LEDs 7..12
  // The values 10 to 16 from byte 4 go to LEDs 7 onward, so LED 7 gets 10 and LED 12 gets 15,
  // while LED 6 stays 0.
  for (std::size_t i = 0; i < 7; ++i) {
    report[4 + i] = static_cast<uint8_t>(10 + i);
  }
  ASSERT_TRUE(headset->handleOutputReport(report));
  const auto& green = headset->ledChannels()[1][1];
  EXPECT_EQ(green[6], 0);
  EXPECT_EQ(green[7], 10);
  EXPECT_EQ(green[12], 15);
  // The rejected bank leaves the report count at 1.
  report[1] = 0x33;  // no such bank
  EXPECT_FALSE(headset->handleOutputReport(report));
  EXPECT_EQ(headset->ledReports(), 1);
}

// 378 bytes are 126 slots of three bytes. Each position code is searched for in every slot, since
// the table order is not the code order, as the last check shows.
TEST(FirmwareTables, KeyboardTableHoldsEveryPositionCode) {
  const std::vector<uint8_t> table = keyboardKeyTable();
  ASSERT_EQ(table.size(), 378u);
  const auto& codes = keyboardPositionCodes();
  for (std::size_t p = 0; p < codes.size(); ++p) {
    bool found = false;
    for (std::size_t slot = 0; slot < 126 && !found; ++slot) {
      found = std::equal(codes[p].begin(), codes[p].end(), table.begin() + 3 * slot);
    }
    EXPECT_TRUE(found) << p;
  }
  // Right shift at slot 82; the order is the firmware's own, not the page's.
  EXPECT_EQ(std::vector<uint8_t>(table.begin() + 3 * 82, table.begin() + 3 * 83),
            (std::vector<uint8_t>{0x20, 0x20, 0x00}));
  EXPECT_FALSE(std::equal(codes[1].begin(), codes[1].end(), table.begin() + 3));
}

// Byte 5 is the key-slot count, as the mouse's key table has three bytes per slot. The mouse's
// 16-bit fields are read low byte first.
TEST(FirmwareTables, DeviceInformationOfEachProduct) {
  const FirmwareImage keyboard = keyboardImage();
  EXPECT_EQ(keyboard.deviceInfo[5], 126);
  EXPECT_EQ(keyboard.macroCapacity, keyboard.deviceInfo[6] * 128u);
  EXPECT_EQ(keyboard.profileSpacing, 64u);

  const FirmwareImage mouse = mouseImage();
  const auto& info = mouse.deviceInfo;
  EXPECT_EQ(info[9] | (info[10] << 8), 0x3325);
  EXPECT_EQ(info[11], 50);
  EXPECT_EQ(info[12] | (info[13] << 8), 239);
  EXPECT_EQ(info[14] | (info[15] << 8), 50);
  EXPECT_GE(info[5], 11);
  EXPECT_EQ(mouse.keyTable.size(), 3u * info[5]);
  EXPECT_EQ(mouse.profileSpacing, 128u);
  EXPECT_GE(mouse.settings.size(), 3 * 128u + 71u);  // a 71-byte read of the last profile fits
  for (const KeyCode& code : mouseButtonCodes()) {
    bool found = false;
    for (std::size_t slot = 0; slot < info[5] && !found; ++slot) {
      found = std::equal(code.begin(), code.end(), mouse.keyTable.begin() + 3 * slot);
    }
    EXPECT_TRUE(found);
  }
  EXPECT_EQ(headsetImage().status[kStatusLevel], 80);
  EXPECT_EQ(padImage().profileSpacing, 64u);
}

}  // namespace
}  // namespace zr::sim

/*
 * Checks that ReportDescriptor::parse turns HID report descriptor bytes into top-level application
 * collections, each with report IDs, report lengths per report type, and button and value caps. It
 * also checks that usagesDown, rawUsageValue and scaledUsageValue read pressed usages and field
 * values back out of raw report bytes. Every decode call needs a parsed collection first, plus a
 * report type, a usage page and report bytes whose first byte is the report ID, or 0 for a device
 * without IDs. The last tests build small descriptors inline and check the error text for
 * malformed input.
 */
#include "core/hid/report_descriptor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hid/descriptors.h"

namespace zr::hid {
namespace {

using testing::headsetDescriptor;
using testing::keyboardInterface1Descriptor;
using testing::mouseDescriptor;

// Lets an expected report-ID list be written inline as a byte vector for EXPECT_EQ.
std::vector<uint8_t> ids(std::initializer_list<uint8_t> list) {
  return list;
}

TEST(ReportDescriptor, KeyboardInterfaceHasFourApplicationCollections) {
  std::string error;
  // The error out-parameter is filled only when parsing fails; it is streamed into the assertion
  // message so a fixture that stops parsing shows why.
  const auto parsed = ReportDescriptor::parse(keyboardInterface1Descriptor(), &error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_TRUE(parsed->usesReportIds);
  ASSERT_EQ(parsed->collections.size(), 4u);
  const auto& c = parsed->collections;

  EXPECT_EQ(c[0].usagePage, 0x01);
  EXPECT_EQ(c[0].usage, 0x06);
  EXPECT_EQ(c[0].reportIdsOf(ReportType::Input), ids({1}));
  EXPECT_EQ(c[0].reportLengthOf(ReportType::Input), 17);  // 128 bits + ID byte
  EXPECT_EQ(c[0].reportLengthOf(ReportType::Output), 2);  // 5 LED bits + padding + ID byte
  EXPECT_EQ(c[0].reportLengthOf(ReportType::Feature), 0);
  EXPECT_EQ(c[0].maxUsageListLength(ReportType::Input, 0x07), 128u);

  EXPECT_EQ(c[1].usagePage, 0x01);
  EXPECT_EQ(c[1].usage, 0x80);
  // Lengths include the report ID byte, as in the first collection, so 2 here means one byte of
  // data after the ID.
  EXPECT_EQ(c[1].reportLengthOf(ReportType::Input), 2);

  EXPECT_EQ(c[2].usagePage, 0x0C);
  EXPECT_EQ(c[2].usage, 0x01);
  EXPECT_EQ(c[2].reportIdsOf(ReportType::Input), ids({3}));
  // 3 is the ID byte plus a two-byte array element; the decode test below reads those two bytes
  // little-endian as one consumer code.
  EXPECT_EQ(c[2].reportLengthOf(ReportType::Input), 3);
  ASSERT_EQ(c[2].buttonCapsOf(ReportType::Input).size(), 1u);
  const ButtonCap& consumer = c[2].buttonCapsOf(ReportType::Input)[0];
  EXPECT_EQ(consumer.usagePage, 0x0C);
  // A usage minimum/maximum pair yields one range cap; listed usages yield one non-range cap each,
  // as the headset test shows.
  EXPECT_TRUE(consumer.isRange);
  EXPECT_EQ(consumer.usageMin, 0x000);
  EXPECT_EQ(consumer.usageMax, 0x1FFF);
  EXPECT_EQ(consumer.reportId, 3);

  EXPECT_EQ(c[3].usagePage, 0xFF1C);
  EXPECT_EQ(c[3].usage, 0x92);
  EXPECT_EQ(c[3].reportIdsOf(ReportType::Input), ids({4}));
  EXPECT_EQ(c[3].reportIdsOf(ReportType::Output), ids({4}));
  // 64 is the ID byte plus the 63 eight-bit fields of the single value cap checked below (63 × 8
  // bits = 63 bytes).
  EXPECT_EQ(c[3].reportLengthOf(ReportType::Input), 64);
  EXPECT_EQ(c[3].reportLengthOf(ReportType::Output), 64);
  EXPECT_TRUE(c[3].buttonCapsOf(ReportType::Input).empty());
  ASSERT_EQ(c[3].valueCapsOf(ReportType::Input).size(), 1u);
  const ValueCap& data = c[3].valueCapsOf(ReportType::Input)[0];
  EXPECT_EQ(data.usagePage, 0xFF1C);
  EXPECT_EQ(data.usageMin, 1);
  EXPECT_EQ(data.reportCount, 63u);
  EXPECT_EQ(data.bitSize, 8u);
  // An 8-bit unsigned field spans 0..255.
  EXPECT_EQ(data.logicalMax, 255);
}

TEST(ReportDescriptor, HeadsetHasOneCollectionWithItsLedReport) {
  // The error pointer may be omitted.
  const auto parsed = ReportDescriptor::parse(headsetDescriptor());
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->collections.size(), 1u);
  const auto& c = parsed->collections[0];
  EXPECT_EQ(c.usagePage, 0x0C);
  EXPECT_EQ(c.usage, 0x01);
  EXPECT_EQ(c.reportIdsOf(ReportType::Input), ids({1}));
  // 0xFF is the top of the allowed 1..255 Report ID range that the malformed-input test enforces.
  EXPECT_EQ(c.reportIdsOf(ReportType::Output), ids({0xFF}));
  EXPECT_EQ(c.reportLengthOf(ReportType::Input), 2);
  EXPECT_EQ(c.reportLengthOf(ReportType::Output), 17);
  // Listed usages become one single-usage cap each.
  const auto& buttons = c.buttonCapsOf(ReportType::Input);
  ASSERT_EQ(buttons.size(), 4u);
  EXPECT_EQ(buttons[0].usageMin, 0xE9);
  // Each listed usage takes one bit in listed order, so cap 0 is bit 0 and cap 3 is bit 3 of the
  // byte after the ID.
  EXPECT_EQ(buttons[3].usageMax, 0xCD);
  EXPECT_FALSE(buttons[2].isRange);
  ASSERT_EQ(c.valueCapsOf(ReportType::Output).size(), 1u);
  EXPECT_EQ(c.valueCapsOf(ReportType::Output)[0].usagePage, 0xFF00);

  // Mute and play/pause pressed.
  const std::vector<uint8_t> report = {0x01, 0b1100};
  // 0b1100 sets bits 2 and 3, so caps 2 and 3 report 0xE2 and 0xCD, in bit order.
  EXPECT_EQ(usagesDown(c, ReportType::Input, 0x0C, report), (std::vector<uint16_t>{0xE2, 0xCD}));
}

TEST(ReportDescriptor, DecodesButtonsArraysAndValues) {
  const auto keyboard = ReportDescriptor::parse(keyboardInterface1Descriptor());
  ASSERT_TRUE(keyboard);
  // Left shift (modifier bit 1) and key 0x04 (bit 4 of the key bitmap).
  std::vector<uint8_t> keys(17, 0);
  // Byte 0 is report ID 1; a report with any other ID would not match this collection.
  keys[0] = 1;
  keys[1] = 0x02;
  keys[2] = 0x10;
  // 0x02 in byte 1 is modifier bit 1, giving 0xE1; 0x10 in byte 2 is bit 4 of the bitmap, giving
  // usage 0x04. The modifier field comes first, so its usage is listed first.
  EXPECT_EQ(usagesDown(keyboard->collections[0], ReportType::Input, 0x07, keys),
            (std::vector<uint16_t>{0xE1, 0x04}));
  // A consumer code is the array element's value.
  const auto& consumer = keyboard->collections[2];
  // Bytes 0x01, 0x04 read little-endian give 0x0401; the second call gives 0x1005 from 0x05, 0x10.
  EXPECT_EQ(usagesDown(consumer, ReportType::Input, 0x0C, std::vector<uint8_t>{3, 0x01, 0x04}),
            (std::vector<uint16_t>{0x401}));
  EXPECT_EQ(usagesDown(consumer, ReportType::Input, 0x0C, std::vector<uint8_t>{3, 0x05, 0x10}),
            (std::vector<uint16_t>{0x1005}));
  // A zero element means nothing is pressed, even though 0 lies inside the cap's 0x000..0x1FFF
  // range.
  EXPECT_TRUE(usagesDown(consumer, ReportType::Input, 0x0C, std::vector<uint8_t>{3, 0, 0}).empty());
  // Another report ID, or a report cut short, yields nothing.
  EXPECT_TRUE(
      usagesDown(consumer, ReportType::Input, 0x0C, std::vector<uint8_t>{2, 0x01, 0x04}).empty());
  // Two bytes are fewer than the collection's 3-byte input length, so nothing is decoded.
  EXPECT_TRUE(usagesDown(consumer, ReportType::Input, 0x0C, std::vector<uint8_t>{3, 1}).empty());
  // The command channel's 63 bytes share one usage: not a single value.
  std::vector<uint8_t> command(64, 0);
  command[0] = 4;
  // rawUsageValue yields a value only when the usage maps to one field; here reportCount is 63, so
  // it yields nothing.
  EXPECT_FALSE(rawUsageValue(keyboard->collections[3], ReportType::Input, 0xFF1C, 1, command));

  const auto mouse = ReportDescriptor::parse(mouseDescriptor());
  ASSERT_TRUE(mouse);
  EXPECT_FALSE(mouse->usesReportIds);
  ASSERT_EQ(mouse->collections.size(), 1u);  // the nested physical collection is part of it
  const auto& m = mouse->collections[0];
  EXPECT_EQ(m.reportIdsOf(ReportType::Input), ids({0}));
  // 5 is the leading 0 byte plus 4 data bytes.
  EXPECT_EQ(m.reportLengthOf(ReportType::Input), 5);
  // Reports of a device without IDs are handed out with a 0 in front.
  const std::vector<uint8_t> report = {0, 0b101, 0xFE, 0x05, 0x80};
  // Byte 1 is 0b101: bit 0 gives button 1 and bit 2 gives button 3.
  EXPECT_EQ(usagesDown(m, ReportType::Input, 0x09, report), (std::vector<uint16_t>{1, 3}));
  // Starting from a value no call would write shows that the successful call below really sets
  // kUnpackOk.
  uint32_t status = 99;
  // The raw value is the unsigned field bits; the scaled call reads the same 0xFE as a signed
  // 8-bit -2.
  EXPECT_EQ(rawUsageValue(m, ReportType::Input, 0x01, 0x30, report), 0xFEu);
  EXPECT_EQ(scaledUsageValue(m, ReportType::Input, 0x01, 0x30, report, status), -2);
  EXPECT_EQ(status, kUnpackOk);
  EXPECT_EQ(scaledUsageValue(m, ReportType::Input, 0x01, 0x31, report, status), 5);
  EXPECT_EQ(scaledUsageValue(m, ReportType::Input, 0x01, 0x38, report, status), 501);  // 128/255
  EXPECT_FALSE(rawUsageValue(m, ReportType::Input, 0x01, 0x32, report));  // no such usage
  // -128 lies outside -127..127: the null state.
  const std::vector<uint8_t> nullX = {0, 0, 0x80, 0, 0};
  EXPECT_FALSE(scaledUsageValue(m, ReportType::Input, 0x01, 0x30, nullX, status));
  // On failure the status says why, separately from the false result.
  EXPECT_EQ(status, kUnpackNullValue);
}

TEST(ReportDescriptor, PushPopLongItemsAndExtendedUsages) {
  const std::vector<uint8_t> bytes = {
      0x05, 0x01, 0x09, 0x04, 0xA1, 0x01,  // joystick
      0x75, 0x08, 0x95, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00,
      0xA4,                                // push (size 8)
      0x75, 0x10, 0x09, 0x30, 0x81, 0x02,  // X: 16 bits
      0xB4,                                // pop (size 8 again)
      0xFE, 0x02, 0x10, 0xAA, 0xBB,        // long item, skipped
      0x0B, 0x31, 0x00, 0x01, 0x00,        // extended usage 0x0001:0x0031 (Y)
      0x81, 0x02,                          // Y: 8 bits
      0xC0,
  };
  std::string error;
  const auto parsed = ReportDescriptor::parse(bytes, &error);
  ASSERT_TRUE(parsed) << error;
  // at() throws instead of reading past the end if parsing produced no collection.
  const auto& c = parsed->collections.at(0);
  ASSERT_EQ(c.fields.size(), 2u);
  // X was given Report Size 16 after Push; Pop restored the pushed 8 for Y, and the long item
  // between them changed nothing.
  EXPECT_EQ(c.fields[0].reportSize, 16u);
  EXPECT_EQ(c.fields[1].reportSize, 8u);
  // Offsets count from the first data byte, so X fills bits 0..15 and Y starts at 16, which is
  // report byte 3.
  EXPECT_EQ(c.fields[1].bitOffset, 16u);
  // No report IDs here: one leading 0 byte, 2 bytes of X and 1 of Y.
  EXPECT_EQ(c.reportLengthOf(ReportType::Input), 4);
  const std::vector<uint8_t> report = {0, 0x34, 0x12, 0x56};
  // Bytes 0x34, 0x12 read little-endian give 0x1234.
  EXPECT_EQ(rawUsageValue(c, ReportType::Input, 0x01, 0x30, report), 0x1234u);
  EXPECT_EQ(rawUsageValue(c, ReportType::Input, 0x01, 0x31, report), 0x56u);
}

TEST(ReportDescriptor, RejectsMalformedDescriptors) {
  // Each problem string is both the message shown on failure and a substring the parse error must
  // contain.
  struct Case {
    std::vector<uint8_t> bytes;
    const char* problem;
  };
  // The last case needs 128 × 1025 = 131,200 bits, which is 16,400 bytes, just over the
  // 16,384-byte limit.
  const Case cases[] = {
      {{0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x26, 0xFF}, "runs past the end"},
      {{0xFE, 0x05, 0x00, 0x01}, "long item runs past the end"},
      {{0xC0}, "End Collection without a collection"},
      {{0x05, 0x01, 0x09, 0x02, 0xA1, 0x01}, "not closed"},
      {{0x85, 0x00}, "Report ID must be 1 to 255"},
      {{0xB4}, "Pop without Push"},
      {{0x75, 0x01, 0x97, 0x01, 0x00, 0x01, 0x00, 0x81, 0x02}, "Report Count above 65536"},
      {{0x76, 0x01, 0x01, 0x95, 0x01, 0x81, 0x02}, "Report Size above 256"},
      {{0x75, 0x80, 0x96, 0x01, 0x04, 0x81, 0x02}, "longer than 16384 bytes"},  // 128 * 1025
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ReportDescriptor::parse(c.bytes, &error)) << c.problem;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
  }
  // Each two-byte pair opens one more collection without closing it, so the depth limit must lie
  // below 100 levels.
  std::vector<uint8_t> deep;
  for (int i = 0; i < 100; ++i) {
    deep.insert(deep.end(), {0xA1, 0x00});
  }
  std::string error;
  EXPECT_FALSE(ReportDescriptor::parse(deep, &error));
  // The error must name the depth even though the collections are also left unclosed.
  EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;

  // Empty input is not an error; it gives a descriptor with no collections.
  const auto empty = ReportDescriptor::parse({});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->collections.empty());
}

}  // namespace
}  // namespace zr::hid

/*
 * Checks how macro events become fixed 4-byte device records and how lists of those records are
 * packed into one macro image. Events are either built directly or read from a JSON document by
 * eventsFromDocument, and toRecord converts each one. buildMacroImage lays the sequences out as a
 * 16-byte header, one 2-byte offset per sequence, then one block per sequence made of a 4-byte
 * block header and 4 bytes per event. The tests pin the exact bytes, the check against a
 * caller-given capacity, and the refusal of images whose length would not fit in 16 bits.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/macro/macro_event.h"
#include "core/macro/macro_image.h"
#include "core/profiles/json_file.h"

namespace zr::macro {
namespace {

// Builds an event field by field, so a case table can state its inputs on one line.
MacroEvent event(std::string action, int type, int button, std::string delay) {
  return MacroEvent{std::move(action), type, button, std::move(delay)};
}

// A parse failure fails the test through EXPECT_TRUE, but the value is still returned so the test
// can continue.
Json::Value parse(std::string_view text) {
  auto result = profiles::CJsonFile::ParseText(text);
  EXPECT_TRUE(result.ok()) << result.error;
  return result.value;
}

// The cases cover lenient delay text (leading space, trailing letters, no digits, negative, empty)
// and type and button values too wide for their byte. They also check that an action counts as a
// press only when it is written "down" in lowercase.
TEST(MacroEventRecord, DeviceForm) {
  struct Case {
    MacroEvent event;
    std::array<std::uint8_t, 4> bytes;
  };
  const Case cases[] = {
      {event("down", 10, 0x04, "300"), {0x2C, 0x01, 0x8A, 0x04}},
      {event("up", 10, 0x04, "0"), {0x00, 0x00, 0x0A, 0x04}},
      {event("Down", 1, 0x01, "10"), {0x0A, 0x00, 0x01, 0x01}},  // only "down" presses
      {event("down", 9, 0x80, "65535"), {0xFF, 0xFF, 0x89, 0x80}},
      {event("down", 5, 0x100 + 7, "70000"), {0x70, 0x11, 0x85, 0x07}},  // 70000 mod 65536
      {event("up", 0x8A, 0x1FF, " 12abc"), {0x0C, 0x00, 0x0A, 0xFF}},
      {event("up", 4, 3, "abc"), {0x00, 0x00, 0x04, 0x03}},
      {event("down", 4, 3, "-1"), {0xFF, 0xFF, 0x84, 0x03}},
      {event("", 4, 3, ""), {0x00, 0x00, 0x04, 0x03}},
  };
  // The action and delay are streamed so that a failing row can be told apart from the others.
  for (const Case& c : cases) {
    EXPECT_EQ(toRecord(c.event).bytes(), c.bytes) << c.event.action << " " << c.event.delay;
  }
}

// Any entry of the Events array that is not a well-formed event still yields an event, so the
// count stays 5. Each such event encodes as an all-zero record.
TEST(MacroEventRecord, ReadsEventsLeniently) {
  const Json::Value doc = parse(R"({"Events": [
      {"Action": "down", "Type": 10, "Button": 4, "Delay": "120"},
      {"Action": "up", "Type": 1, "Button": 1, "Delay": 25},
      null,
      {"Action": 5, "Type": "x", "Delay": true},
      7
  ]})");
  const std::vector<MacroEvent> events = eventsFromDocument(doc);
  ASSERT_EQ(events.size(), 5U);
  EXPECT_EQ(events[0].delay, "120");
  EXPECT_TRUE(events[0].isDown());
  EXPECT_EQ(events[1].delay, "25");  // integer delays read as their text
  EXPECT_EQ(toRecord(events[1]).bytes(), (std::array<std::uint8_t, 4>{0x19, 0x00, 0x01, 0x01}));
  for (std::size_t i = 2; i < 5; ++i) {
    EXPECT_EQ(toRecord(events[i]).bytes(), (std::array<std::uint8_t, 4>{0, 0, 0, 0})) << i;
  }
  // Events given as an object, or a document that is an array at its top level, give no events
  // rather than an error.
  EXPECT_TRUE(eventsFromDocument(parse(R"({"Events": {"a": 1}})")).empty());
  EXPECT_TRUE(eventsFromDocument(parse("[1, 2]")).empty());
}

TEST(MacroImage, ExactBytes) {
  const std::vector<MacroSequence> sequences = {
      {toRecord(event("down", 10, 0x04, "300")), toRecord(event("up", 10, 0x04, "0"))},
      {toRecord(event("down", 1, 0x01, "70000"))},
  };
  const MacroImage image = buildMacroImage(sequences);
  ASSERT_TRUE(image.ok());
  // The size follows 16 + 2 per sequence + 4 per sequence + 4 per event: 16 + 4 + 8 + 12 = 40
  // bytes, which length must also report.
  const std::vector<std::uint8_t> expected = {
      0xAA, 0x55, 0x28, 0x00, 0x02, 0x00, 0,    0,    0,    0,    0,    0,    0, 0, 0, 0,  // header
      0x14, 0x00, 0x20, 0x00,                                                  // block offsets
      0x02, 0x00, 0x00, 0x00, 0x2C, 0x01, 0x8A, 0x04, 0x00, 0x00, 0x0A, 0x04,  // block 0
      0x01, 0x00, 0x00, 0x00, 0x70, 0x11, 0x81, 0x01,                          // block 1
  };
  EXPECT_EQ(image.bytes, expected);
  EXPECT_EQ(image.length, expected.size());

  // No sequences: the header alone; an empty sequence: its 4-byte block header.
  EXPECT_EQ(buildMacroImage({}).bytes,
            (std::vector<std::uint8_t>{0xAA, 0x55, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // One sequence with no events still gets its offset and its block header: 16 + 2 + 4 = 22 bytes.
  const std::vector<MacroSequence> empty(1);
  EXPECT_EQ(buildMacroImage(empty).bytes,
            (std::vector<std::uint8_t>{0xAA, 0x55, 0x16, 0, 0x01, 0,    0,    0, 0, 0, 0,
                                       0,    0,    0,    0, 0,    0x12, 0x00, 0, 0, 0, 0}));
}

// The capacity is compared with the whole image length, so equality passes. The excess is reported
// as a count of events, not of bytes.
TEST(MacroImage, CapacityRule) {
  // One sequence of 3 events: 16 + 2 + 4 + 12 = 34 bytes.
  const std::vector<MacroSequence> sequences = {MacroSequence(3)};
  struct Case {
    std::size_t capacity;
    MacroImageStatus status;
    std::size_t excess;
  };
  const Case cases[] = {
      {34, MacroImageStatus::Ok, 0},  // exactly full is accepted
      {256, MacroImageStatus::Ok, 0},
      {32, MacroImageStatus::ExceedsCapacity, 1},  // two bytes more
      {30, MacroImageStatus::ExceedsCapacity, 2},  // four bytes more
      {0, MacroImageStatus::ExceedsCapacity, 9},
  };
  for (const Case& c : cases) {
    const MacroImage image = buildMacroImage(sequences, c.capacity);
    EXPECT_EQ(image.status, c.status) << c.capacity;
    EXPECT_EQ(image.excessEvents, c.excess) << c.capacity;
    // The length is reported whatever the status, so a caller can show how far over capacity the
    // image is.
    EXPECT_EQ(image.length, 34U);
    // A refused image carries no bytes and an accepted one always does.
    EXPECT_EQ(image.bytes.empty(), !image.ok());
  }
}

// The 16-bit length is written in header bytes 2 and 3, low byte first, so 65534 shows as FE FF.
TEST(MacroImage, RefusedAbove16BitLength) {
  // 16 + 2 + 4 + 4 * 16378 = 65534 fits; four more events do not.
  std::vector<MacroSequence> sequences = {MacroSequence(16378)};
  MacroImage image = buildMacroImage(sequences);
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image.bytes[2], 0xFE);
  EXPECT_EQ(image.bytes[3], 0xFF);
  sequences[0].resize(16382);
  image = buildMacroImage(sequences);
  // Going past 16 bits gives TooLong rather than ExceedsCapacity, even though no capacity was
  // passed. The full length is still reported.
  EXPECT_EQ(image.status, MacroImageStatus::TooLong);
  EXPECT_EQ(image.length, 65550U);
  EXPECT_TRUE(image.bytes.empty());
}

}  // namespace
}  // namespace zr::macro

// The controller data block at every protocol version against bytes written out by hand from
// the protocol's layout, and the request parsers with well-formed and broken payloads.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/sdk/sdk_wire.h"

namespace zr::sdk {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Joins the parts in order. An empty part adds nothing, which lets expectedBlock leave out a field
// that a version lacks.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) {
    all.insert(all.end(), p.begin(), p.end());
  }
  return all;
}

// One keyboard with one per-LED mode, one 1x3 matrix zone with a hole and two LEDs.
Controller smallKeyboard() {
  Controller c;
  c.type = ControllerType::Keyboard;
  c.name = "K";
  c.vendor = "V";
  c.version = "1";
  c.location = "/h";
  Mode m;
  m.name = "D";
  m.value = 7;
  m.flags = mode_flag::kHasPerLedColour | mode_flag::kHasBrightness;
  m.brightnessMin = 0;
  m.brightnessMax = 4;
  m.brightness = 3;
  m.speed = 2;
  m.direction = 1;
  m.colourMode = ColourMode::PerLed;
  c.modes = {m};
  c.activeMode = 0;
  Zone z;
  z.name = "Z";
  z.type = ZoneType::Matrix;
  z.ledCount = 2;
  z.matrixHeight = 1;
  z.matrixWidth = 3;
  // The middle cell is the hole. The expected block holds it as four 0xFF bytes between the LED
  // indexes 0 and 1.
  z.matrix = {0, kNoLed, 1};
  c.zones = {z};
  c.ledNames = {"A", "B"};
  c.colours = {Rgb{1, 2, 3}, Rgb{4, 5, 6}};
  return c;
}

// The block of smallKeyboard at a version, from the layout tables (data size left to the test).
Bytes expectedBlock(std::uint32_t v) {
  // Numbers are little-endian, and a string is a two-byte length that counts its terminating zero,
  // then its bytes. So "K" is 2, 0, 'K', 0, and the first, unlabelled string in strings is empty:
  // just 1, 0, 0.
  const Bytes type{5, 0, 0, 0};
  const Bytes name{2, 0, 'K', 0};
  const Bytes vendor{2, 0, 'V', 0};
  const Bytes strings{1,
                      0,
                      0,
                      /*version*/ 2,
                      0,
                      '1',
                      0,
                      /*serial*/ 1,
                      0,
                      0,
                      /*location*/ 3,
                      0,
                      '/',
                      'h',
                      0};
  const Bytes modeHead{1,
                       0,
                       /*active*/ 0,
                       0,
                       0,
                       0,
                       /*name*/ 2,
                       0,
                       'D',
                       0,
                       /*value*/ 7,
                       0,
                       0,
                       0,
                       /*flags*/ 0x30,
                       0,
                       0,
                       0,
                       /*speed min,max*/ 0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0};
  const Bytes brightnessRange{0, 0, 0, 0, 4, 0, 0, 0};
  const Bytes coloursAndSpeed{/*colours min,max*/ 0, 0, 0, 0, 0, 0, 0, 0,
                              /*speed*/ 2,           0, 0, 0};
  const Bytes brightness{3, 0, 0, 0};
  const Bytes modeTail{/*direction*/ 1, 0, 0, 0, /*colour mode*/ 1, 0, 0, 0,
                       /*colours*/ 0,   0};
  // The matrix length of 20 covers the four-byte height and width and three four-byte cells.
  const Bytes zoneHead{1,
                       0,
                       /*name*/ 2,
                       0,
                       'Z',
                       0,
                       /*type*/ 2,
                       0,
                       0,
                       0,
                       /*min,max,count*/ 2,
                       0,
                       0,
                       0,
                       2,
                       0,
                       0,
                       0,
                       2,
                       0,
                       0,
                       0,
                       /*matrix length 8 + 4*3*/ 20,
                       0,
                       /*h*/ 1,
                       0,
                       0,
                       0,
                       /*w*/ 3,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0xFF,
                       0xFF,
                       0xFF,
                       0xFF,
                       1,
                       0,
                       0,
                       0};
  const Bytes segments{0, 0};
  const Bytes zoneFlags{0, 0, 0, 0};
  // Each LED is its name string followed by a four-byte value of 0, after a two-byte count; the
  // colours below are red, green, blue and a zero pad byte each.
  const Bytes leds{2, 0, 2, 0, 'A', 0, 0, 0, 0, 0, 2, 0, 'B', 0, 0, 0, 0, 0};
  const Bytes colours{2, 0, 1, 2, 3, 0, 4, 5, 6, 0};
  const Bytes v5Tail{/*display names*/ 0, 0, /*flags*/ 0, 0, 0, 0};
  // Vendor joins at version 1, the brightness range and brightness at 3, the segment count at 4,
  // and the zone flags and trailing fields at 5.
  return cat({type, name, v >= 1 ? vendor : Bytes{}, strings, modeHead,
              v >= 3 ? brightnessRange : Bytes{}, coloursAndSpeed, v >= 3 ? brightness : Bytes{},
              modeTail, zoneHead, v >= 4 ? segments : Bytes{}, v >= 5 ? zoneFlags : Bytes{}, leds,
              colours, v >= 5 ? v5Tail : Bytes{}});
}

// The first four bytes give the block's size, counting themselves. At version 0 the body is 143
// bytes, so the size is 147; version 5 adds 28 bytes, giving 175. Both are small enough that the
// upper two bytes stay zero.
TEST(ControllerBlock, MatchesTheLayoutOfEveryVersion) {
  for (std::uint32_t v = 0; v <= 5; ++v) {
    SCOPED_TRACE("version " + std::to_string(v));
    const Bytes body = expectedBlock(v);
    const auto size = static_cast<std::uint32_t>(body.size() + 4);
    const Bytes expected = cat(
        {Bytes{static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8), 0, 0}, body});
    EXPECT_EQ(encodeControllerData(smallKeyboard(), v), expected);
  }
  // A client asking for a later version gets the highest one served.
  EXPECT_EQ(encodeControllerData(smallKeyboard(), 9), encodeControllerData(smallKeyboard(), 5));
}

// A difference of exactly 20 means a linear zone still writes the two-byte matrix length and
// leaves out only the height, the width and the three cells.
TEST(ControllerBlock, LinearZoneHasNoMatrix) {
  Controller c = smallKeyboard();
  c.zones[0].type = ZoneType::Linear;
  const Bytes block = encodeControllerData(c, 0);
  const Bytes withMatrix = encodeControllerData(smallKeyboard(), 0);
  EXPECT_EQ(withMatrix.size() - block.size(), 20U);  // the 20 matrix bytes
}

// After the magic come the device index, packet id and payload size as four-byte little-endian
// numbers, here 3, 200 and 6.
TEST(Packets, HeaderAndEmptyList) {
  const Bytes p = packet(3, kRequestPluginList, encodeEmptyList());
  EXPECT_EQ(p, (Bytes{'O', 'R', 'G', 'B', 3, 0, 0, 0, 200, 0, 0, 0, 6, 0, 0, 0, 6, 0, 0, 0, 0, 0}));
  const auto h = parseHeader(std::span<const std::uint8_t, kHeaderSize>(p.data(), kHeaderSize));
  ASSERT_TRUE(h);
  EXPECT_EQ(h->devId, 3U);
  EXPECT_EQ(h->packetId, 200U);
  EXPECT_EQ(h->size, 6U);
  Bytes bad = p;
  bad[0] = 'X';
  EXPECT_FALSE(parseHeader(std::span<const std::uint8_t, kHeaderSize>(bad.data(), kHeaderSize)));
}

// The payload is a four-byte data size that counts itself, a two-byte colour count and four bytes
// per colour: 4 + 2 + 2 × 4 = 14.
TEST(Requests, LedUpdatesParseAndRejectShortOrInconsistentPayloads) {
  const Bytes leds{14, 0, 0, 0, 2, 0, 1, 2, 3, 0, 4, 5, 6, 0};
  const auto all = parseUpdateLeds(leds);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->colours, (std::vector<Rgb>{{1, 2, 3}, {4, 5, 6}}));

  // The zone form puts a four-byte zone index before the count: 4 + 4 + 2 + 4 = 14.
  const Bytes zone{14, 0, 0, 0, 1, 0, 0, 0, 1, 0, 9, 8, 7, 0};
  const auto z = parseUpdateZoneLeds(zone);
  ASSERT_TRUE(z);
  EXPECT_EQ(z->zone, 1U);
  EXPECT_EQ(z->colours, (std::vector<Rgb>{{9, 8, 7}}));

  const Bytes single{5, 0, 0, 0, 10, 20, 30, 0};
  const auto s = parseUpdateSingleLed(single);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->led, 5);
  EXPECT_EQ(s->colour, (Rgb{10, 20, 30}));

  const std::vector<Bytes> badLeds{
      {},                                                 // nothing
      {14, 0, 0},                                         // short data size
      {99, 0, 0, 0, 2, 0, 1, 2, 3, 0},                    // data size beyond the packet
      {2, 0, 0, 0, 2, 0},                                 // data size below its own field
      {10, 0, 0, 0, 2, 0, 1, 2, 3, 0},                    // two colours announced, one present
      {14, 0, 0, 0, 0xFF, 0xFF, 1, 2, 3, 0, 4, 5, 6, 0},  // count far beyond the bytes
  };
  // In the last case a count of 65535 would need 262140 colour bytes, against the 8 that are
  // present.
  for (const Bytes& b : badLeds) {
    EXPECT_FALSE(parseUpdateLeds(b)) << b.size();
  }
  // Eight bytes hold the size and the zone index but no count. The single-LED payload that follows
  // lacks its colour's pad byte.
  EXPECT_FALSE(parseUpdateZoneLeds(Bytes{8, 0, 0, 0, 1, 0, 0, 0}));  // no count
  EXPECT_FALSE(parseUpdateSingleLed(Bytes{5, 0, 0, 0, 10, 20, 30}));
}

// The request is a four-byte size, a four-byte mode index of 2 and the mode record cut out of an
// encoded block. This way the parser at each version reads the layout the encoder wrote at that
// version.
TEST(Requests, ModeUpdateFollowsTheNegotiatedVersion) {
  Controller c = smallKeyboard();
  Mode m = c.modes[0];
  m.flags = mode_flag::kHasModeSpecificColour | mode_flag::kHasSpeed;
  m.colourMode = ColourMode::ModeSpecific;
  m.colours = {Rgb{7, 8, 9}};
  for (std::uint32_t v : {0U, 3U, 5U}) {
    SCOPED_TRACE(v);
    // The mode record of a data block is the one a client sends back after the index.
    c.modes = {m};
    const Bytes block = encodeControllerData(c, v);
    ByteWriter w;
    w.u32(0);
    w.i32(2);
    // Offset of the mode record in the block: size 4, type 4, name 4, vendor 4 from version 1,
    // description 3, version string 4, serial 3, location 5, mode count 2, active mode 4. That
    // makes 33 at version 0 and 37 from version 1.
    const std::size_t modeStart = 4 + 4 + 4 + (v >= 1 ? 4 : 0) + 3 + 4 + 3 + 5 + 2 + 4;
    // Length of the record with its one mode colour: name 4, value 4, flags 4, speed range 8,
    // brightness range 8 from version 3, colour range 8, speed 4, brightness 4 from version 3,
    // direction 4, colour mode 4, colour count 2, the colour 4. That makes 46 bytes before version
    // 3 and 58 from it.
    const std::size_t modeLength =
        4 + 4 + 4 + 8 + (v >= 3 ? 8 : 0) + 8 + 4 + (v >= 3 ? 4 : 0) + 4 + 4 + 2 + 4;
    w.bytes().insert(w.bytes().end(), block.begin() + static_cast<std::ptrdiff_t>(modeStart),
                     block.begin() + static_cast<std::ptrdiff_t>(modeStart + modeLength));
    w.patchU32(0, static_cast<std::uint32_t>(w.size()));
    const auto u = parseUpdateMode(w.bytes(), v);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->modeIndex, 2);
    Mode want = m;
    if (v < 3) {  // no brightness fields before version 3
      want.brightnessMin = want.brightnessMax = want.brightness = 0;
    }
    EXPECT_EQ(u->mode, want) << "layout of version " << v;
    // Cut anywhere, the record does not parse.
    Bytes cut(w.bytes().begin(), w.bytes().end() - 1);
    cut[0] = static_cast<std::uint8_t>(cut.size());
    EXPECT_FALSE(parseUpdateMode(cut, v));
  }
}

// parseBareName stops at the first zero and takes everything when there is none. It puts one '?'
// for each byte it does not print, here 0x01 and 0xC3.
TEST(Requests, VersionAndClientName) {
  EXPECT_EQ(parseVersion(Bytes{4, 0, 0, 0}), 4U);
  EXPECT_EQ(parseVersion(Bytes{4, 0, 0}), 0U);  // not 4 bytes: protocol 0
  EXPECT_EQ(parseBareName(Bytes{'n', 'o', 'd', 'e', 0, 'x'}), "node");
  EXPECT_EQ(parseBareName(Bytes{'a', 0x01, 0xC3}), "a??");  // unterminated, not printable
}

}  // namespace
}  // namespace zr::sdk

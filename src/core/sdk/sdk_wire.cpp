/*
 * Turns controller descriptions and small replies into little-endian protocol bytes, and checks
 * and decodes the header and request payloads a client sends. ByteWriter appends fixed-width
 * fields and length-prefixed strings. packet() frames a payload behind the magic and three u32
 * header fields, and encodeControllerData() lays out a controller for the client's negotiated
 * version, adding fields at versions 1, 3, 4 and 5. Reading goes through ByteReader, whose
 * accessors fail rather than read past their span, so each parser returns nullopt as soon as one
 * field is missing.
 */
#include "core/sdk/sdk_wire.h"

#include <algorithm>
#include <cstring>

namespace zr::sdk {
namespace {

constexpr std::size_t kMaxStringBytes = 0xFFFE;  // plus the NUL fits the u16 length

// The brightness bounds and the brightness value are written only from version 3. For a lower
// version the later fields move up, which is the layout such a client reads.
void writeMode(ByteWriter& w, const Mode& m, std::uint32_t version) {
  w.string(m.name);
  w.i32(m.value);
  w.u32(m.flags);
  w.u32(m.speedMin);
  w.u32(m.speedMax);
  if (version >= 3) {
    w.u32(m.brightnessMin);
    w.u32(m.brightnessMax);
  }
  w.u32(m.coloursMin);
  w.u32(m.coloursMax);
  w.u32(m.speed);
  if (version >= 3) {
    w.u32(m.brightness);
  }
  w.u32(m.direction);
  w.u32(static_cast<std::uint32_t>(m.colourMode));
  w.u16(static_cast<std::uint16_t>(m.colours.size()));
  for (const Rgb& c : m.colours) {
    w.colour(c);
  }
}

void writeZone(ByteWriter& w, const Zone& z, std::uint32_t version) {
  w.string(z.name);
  w.i32(static_cast<std::int32_t>(z.type));
  w.u32(z.ledCount);  // fixed zones: min = max = count
  w.u32(z.ledCount);
  w.u32(z.ledCount);
  // A map is written only when its cell count equals height times width. A 6 x 22 zone needs 132
  // cells and gets a block length of 8 + 4 * 132 = 536: two u32 dimensions plus one u32 per cell.
  // Any other zone, or a matrix of the wrong size, gets a zero block length.
  const bool matrix = z.type == ZoneType::Matrix && !z.matrix.empty() &&
                      z.matrix.size() == std::size_t{z.matrixHeight} * z.matrixWidth;
  if (matrix) {
    w.u16(static_cast<std::uint16_t>(8 + 4 * z.matrix.size()));
    w.u32(z.matrixHeight);
    w.u32(z.matrixWidth);
    for (std::uint32_t cell : z.matrix) {
      w.u32(cell);
    }
  } else {
    w.u16(0);
  }
  // Version 4 adds the segment count and version 5 the zone flags, both always zero here.
  if (version >= 4) {
    w.u16(0);  // no segments
  }
  if (version >= 5) {
    w.u32(0);  // zone flags
  }
}

}  // namespace

void ByteWriter::u16(std::uint16_t v) {
  bytes_.push_back(static_cast<std::uint8_t>(v));
  bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Least significant byte first, so 0x12345678 goes out as 78 56 34 12.
void ByteWriter::u32(std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) {
    bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
  }
}

// The prefix counts the NUL, so "abc" goes out as 04 00 'a' 'b' 'c' 00, and an empty string as 01
// 00 00.
void ByteWriter::string(std::string_view text) {
  const std::size_t n = std::min(text.size(), kMaxStringBytes);
  u16(static_cast<std::uint16_t>(n + 1));
  bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  bytes_.push_back(0);
}

// Red, green, blue, then a zero pad: the 0x00BBGGRR word stored little-endian.
void ByteWriter::colour(Rgb c) {
  bytes_.push_back(c.red);
  bytes_.push_back(c.green);
  bytes_.push_back(c.blue);
  bytes_.push_back(0);
}

// at() throws std::out_of_range unless all four bytes were already written, so the placeholder
// must be appended before the field is patched.
void ByteWriter::patchU32(std::size_t offset, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    bytes_.at(offset + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * i));
  }
}

// The 16-byte header is the magic, devId, packetId and the payload length, followed by a copy of
// the payload.
std::vector<std::uint8_t> packet(std::uint32_t devId, std::uint32_t packetId,
                                 std::span<const std::uint8_t> payload) {
  ByteWriter w;
  for (char c : kMagic) {
    w.u8(static_cast<std::uint8_t>(c));
  }
  w.u32(devId);
  w.u32(packetId);
  w.u32(static_cast<std::uint32_t>(payload.size()));
  auto& bytes = w.bytes();
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return std::move(bytes);
}

std::vector<std::uint8_t> encodeControllerData(const Controller& c, std::uint32_t version) {
  // A client asking for a higher version gets the kProtocolVersion layout.
  version = std::min(version, kProtocolVersion);
  ByteWriter w;
  w.u32(0);  // data size, patched below
  w.i32(static_cast<std::int32_t>(c.type));
  w.string(c.name);
  // Vendor exists only from version 1; older clients read the description next.
  if (version >= 1) {
    w.string(c.vendor);
  }
  w.string(c.description);
  w.string(c.version);
  w.string(c.serial);
  w.string(c.location);
  w.u16(static_cast<std::uint16_t>(c.modes.size()));
  w.i32(c.activeMode);
  for (const Mode& m : c.modes) {
    writeMode(w, m, version);
  }
  w.u16(static_cast<std::uint16_t>(c.zones.size()));
  for (const Zone& z : c.zones) {
    writeZone(w, z, version);
  }
  w.u16(static_cast<std::uint16_t>(c.ledNames.size()));
  for (const std::string& name : c.ledNames) {
    w.string(name);
    // Each LED name is followed by a u32 that is always zero.
    w.u32(0);  // internal LED value
  }
  w.u16(static_cast<std::uint16_t>(c.colours.size()));
  for (const Rgb& colour : c.colours) {
    w.colour(colour);
  }
  if (version >= 5) {
    w.u16(0);  // no separate display names
    w.u32(0);  // controller flags: clients mark remote controllers themselves
  }
  // The size counts the whole buffer, including its own four bytes, which is what sizedBody()
  // requires on the reading side.
  w.patchU32(0, static_cast<std::uint32_t>(w.size()));
  return std::move(w.bytes());
}

// 6 is the four-byte size plus the two-byte count, so the size covers itself, as in
// encodeControllerData().
std::vector<std::uint8_t> encodeEmptyList() {
  ByteWriter w;
  w.u32(6);
  w.u16(0);
  return std::move(w.bytes());
}

// On failure neither out nor the position changes.
bool ByteReader::take(std::size_t n, std::span<const std::uint8_t>& out) {
  if (remaining() < n) {
    return false;
  }
  out = bytes_.subspan(at_, n);
  at_ += n;
  return true;
}

std::optional<std::uint16_t> ByteReader::u16() {
  std::span<const std::uint8_t> b;
  if (!take(2, b)) {
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::optional<std::uint32_t> ByteReader::u32() {
  std::span<const std::uint8_t> b;
  if (!take(4, b)) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

std::optional<std::int32_t> ByteReader::i32() {
  const auto v = u32();
  if (!v) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*v);
}

// A length of 4 over the bytes 'a' 'b' 0 'x' yields "ab". A length of 0 yields an empty string. A
// length longer than the remaining bytes fails after the u16 has been consumed.
std::optional<std::string> ByteReader::string() {
  const auto length = u16();
  std::span<const std::uint8_t> b;
  if (!length || !take(*length, b)) {
    return std::nullopt;
  }
  // The length counts the NUL; text ends at the first NUL whatever the length says.
  const auto end = std::find(b.begin(), b.end(), std::uint8_t{0});
  return std::string(b.begin(), end);
}

std::optional<Rgb> ByteReader::colour() {
  std::span<const std::uint8_t> b;
  if (!take(4, b)) {
    return std::nullopt;
  }
  // The fourth byte, the pad, is skipped.
  return Rgb{b[0], b[1], b[2]};
}

std::optional<Header> parseHeader(std::span<const std::uint8_t, kHeaderSize> bytes) {
  if (std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) {
    return std::nullopt;
  }
  // The magic was checked in the first four bytes, and the remaining twelve always hold three u32
  // values, so these dereferences cannot fail.
  ByteReader r(std::span<const std::uint8_t>(bytes).subspan(4));
  Header h;
  h.devId = *r.u32();
  h.packetId = *r.u32();
  h.size = *r.u32();
  return h;
}

namespace {

// The leading u32 data size must lie within the payload and cover itself; the rest of the
// packet is read only up to it.
std::optional<std::span<const std::uint8_t>> sizedBody(std::span<const std::uint8_t> payload) {
  ByteReader r(payload);
  const auto size = r.u32();
  // For a 10-byte payload whose size field says 8, the body is bytes 4 to 7 and the last two bytes
  // are ignored. A size below 4 could not cover its own field.
  if (!size || *size < 4 || *size > payload.size()) {
    return std::nullopt;
  }
  return payload.subspan(4, *size - 4);
}

std::optional<std::vector<Rgb>> readColours(ByteReader& r) {
  const auto n = r.u16();
  // The count is checked against the remaining bytes before reserving, so a count of 65535 in a
  // short payload allocates nothing, and each colour read after the check succeeds.
  if (!n || r.remaining() < std::size_t{*n} * 4) {
    return std::nullopt;
  }
  std::vector<Rgb> colours;
  colours.reserve(*n);
  for (std::uint16_t i = 0; i < *n; ++i) {
    colours.push_back(*r.colour());
  }
  return colours;
}

}  // namespace

std::optional<LedsUpdate> parseUpdateLeds(std::span<const std::uint8_t> payload) {
  const auto body = sizedBody(payload);
  if (!body) {
    return std::nullopt;
  }
  ByteReader r(*body);
  auto colours = readColours(r);
  if (!colours) {
    return std::nullopt;
  }
  return LedsUpdate{std::move(*colours)};
}

std::optional<ZoneLedsUpdate> parseUpdateZoneLeds(std::span<const std::uint8_t> payload) {
  const auto body = sizedBody(payload);
  if (!body) {
    return std::nullopt;
  }
  ByteReader r(*body);
  // The zone index is not bounded here; the caller checks it against the controller.
  const auto zone = r.u32();
  if (!zone) {
    return std::nullopt;
  }
  auto colours = readColours(r);
  if (!colours) {
    return std::nullopt;
  }
  return ZoneLedsUpdate{*zone, std::move(*colours)};
}

std::optional<SingleLedUpdate> parseUpdateSingleLed(std::span<const std::uint8_t> payload) {
  // There is no data size field: an i32 LED index and one colour, eight bytes in all, with any
  // extra bytes ignored.
  ByteReader r(payload);
  const auto led = r.i32();
  const auto colour = r.colour();
  if (!led || !colour) {
    return std::nullopt;
  }
  return SingleLedUpdate{*led, *colour};
}

std::optional<ModeUpdate> parseUpdateMode(std::span<const std::uint8_t> payload,
                                          std::uint32_t version) {
  version = std::min(version, kProtocolVersion);
  const auto body = sizedBody(payload);
  if (!body) {
    return std::nullopt;
  }
  ByteReader r(*body);
  ModeUpdate u;
  const auto index = r.i32();
  auto name = r.string();
  const auto value = r.i32();
  if (!index || !name || !value) {
    return std::nullopt;
  }
  u.modeIndex = *index;
  u.mode.name = std::move(*name);
  u.mode.value = *value;
  // Writes out only when the read succeeds. Chained with &&, reading stops at the first missing
  // field.
  const auto field = [&r](std::uint32_t& out) {
    const auto v = r.u32();
    if (v) {
      out = *v;
    }
    return v.has_value();
  };
  Mode& m = u.mode;
  bool ok = field(m.flags) && field(m.speedMin) && field(m.speedMax);
  if (ok && version >= 3) {
    ok = field(m.brightnessMin) && field(m.brightnessMax);
  }
  ok = ok && field(m.coloursMin) && field(m.coloursMax) && field(m.speed);
  if (ok && version >= 3) {
    ok = field(m.brightness);
  }
  std::uint32_t colourMode = 0;
  ok = ok && field(m.direction) && field(colourMode);
  // A colour mode above Random (3) is rejected, so the cast below always names an enumerator.
  if (!ok || colourMode > static_cast<std::uint32_t>(ColourMode::Random)) {
    return std::nullopt;
  }
  m.colourMode = static_cast<ColourMode>(colourMode);
  auto colours = readColours(r);
  if (!colours) {
    return std::nullopt;
  }
  m.colours = std::move(*colours);
  return u;
}

std::uint32_t parseVersion(std::span<const std::uint8_t> payload) {
  // A 3-byte or 8-byte payload, or an empty one, is taken as version 0.
  if (payload.size() != 4) {
    return 0;
  }
  ByteReader r(payload);
  return *r.u32();
}

std::string parseBareName(std::span<const std::uint8_t> payload) {
  std::string name;
  for (std::uint8_t b : payload) {
    // Stops at the first NUL or after 255 characters. The bytes 'P' 0x01 'x' 0 'y' yield "P?x".
    if (b == 0 || name.size() == 255) {
      break;
    }
    name.push_back(b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '?');
  }
  return name;
}

}  // namespace zr::sdk

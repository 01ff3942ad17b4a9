#pragma once
// The byte layer of the lighting-client protocol the SDK server speaks: the 16-byte packet
// header, packet ids, the controller description a client lists and its encoding at each
// protocol version (0-5), and the parsers of the request payloads. No sockets, no devices.
//
// Every integer is little-endian and packed. A string is a u16 length that counts its
// trailing NUL, then the bytes and the NUL. Every parser bounds-checks its input and returns
// nullopt for anything short, over-long or inconsistent; nothing here reads past a span.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zr::sdk {

inline constexpr std::uint32_t kProtocolVersion = 5;  // highest version served and advertised
inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::uint32_t kMaxPacketSize = 8U * 1024U * 1024U;
inline constexpr std::array<char, 4> kMagic{'O', 'R', 'G', 'B'};
inline constexpr std::uint32_t kNoLed = 0xFFFFFFFFU;  // empty matrix cell

enum PacketId : std::uint32_t {
  kRequestControllerCount = 0,
  kRequestControllerData = 1,
  kRequestProtocolVersion = 40,
  kSetClientName = 50,
  kDeviceListUpdated = 100,
  kRequestRescanDevices = 140,
  kRequestProfileList = 150,
  kSaveProfile = 151,
  kLoadProfile = 152,
  kDeleteProfile = 153,
  kRequestPluginList = 200,
  kPluginSpecific = 201,
  kResizeZone = 1000,
  kClearSegments = 1001,
  kAddSegment = 1002,
  kUpdateLeds = 1050,
  kUpdateZoneLeds = 1051,
  kUpdateSingleLed = 1052,
  kSetCustomMode = 1100,
  kUpdateMode = 1101,
  kSaveMode = 1102,
};

enum class ControllerType : std::int32_t { Keyboard = 5, Mouse = 6, Mousemat = 7, Headset = 8 };
enum class ZoneType : std::int32_t { Single = 0, Linear = 1, Matrix = 2 };

namespace mode_flag {
inline constexpr std::uint32_t kHasSpeed = 1U << 0;
inline constexpr std::uint32_t kHasDirectionLR = 1U << 1;
inline constexpr std::uint32_t kHasDirectionUD = 1U << 2;
inline constexpr std::uint32_t kHasBrightness = 1U << 4;
inline constexpr std::uint32_t kHasPerLedColour = 1U << 5;
inline constexpr std::uint32_t kHasModeSpecificColour = 1U << 6;
inline constexpr std::uint32_t kHasRandomColour = 1U << 7;
inline constexpr std::uint32_t kManualSave = 1U << 8;
}  // namespace mode_flag

enum class ColourMode : std::uint32_t { None = 0, PerLed = 1, ModeSpecific = 2, Random = 3 };

// 0x00BBGGRR on the wire.
struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Header {
  std::uint32_t devId = 0;
  std::uint32_t packetId = 0;
  std::uint32_t size = 0;
};

struct Mode {
  std::string name;
  std::int32_t value = 0;
  std::uint32_t flags = 0;
  std::uint32_t speedMin = 0, speedMax = 0;
  std::uint32_t brightnessMin = 0, brightnessMax = 0;
  std::uint32_t coloursMin = 0, coloursMax = 0;
  std::uint32_t speed = 0;
  std::uint32_t brightness = 0;
  std::uint32_t direction = 0;
  ColourMode colourMode = ColourMode::None;
  std::vector<Rgb> colours;
  friend bool operator==(const Mode&, const Mode&) = default;
};

struct Zone {
  std::string name;
  ZoneType type = ZoneType::Linear;
  std::uint32_t ledCount = 0;
  // Matrix zones only: height x width, row-major, zone-relative LED index or kNoLed.
  std::uint32_t matrixHeight = 0;
  std::uint32_t matrixWidth = 0;
  std::vector<std::uint32_t> matrix;
};

// One controller as a client sees it. leds (names) and colours are ordered zone by zone.
struct Controller {
  ControllerType type = ControllerType::Keyboard;
  std::string name, vendor, description, version, serial, location;
  std::vector<Mode> modes;
  std::int32_t activeMode = 0;
  std::vector<Zone> zones;
  std::vector<std::string> ledNames;
  std::vector<Rgb> colours;
};

// --- writing ----------------------------------------------------------------------------

class ByteWriter {
 public:
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void u16(std::uint16_t v);
  void u32(std::uint32_t v);
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  // Length-prefixed string; text longer than 65534 bytes is cut.
  void string(std::string_view text);
  void colour(Rgb c);
  // Overwrites four bytes at offset (for a size known only at the end).
  void patchU32(std::size_t offset, std::uint32_t v);
  std::size_t size() const { return bytes_.size(); }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Header and payload of one packet, ready to send.
std::vector<std::uint8_t> packet(std::uint32_t devId, std::uint32_t packetId,
                                 std::span<const std::uint8_t> payload);

// The reply to REQUEST_CONTROLLER_DATA: u32 data size, then the controller in the layout of
// `version` (clamped to kProtocolVersion).
std::vector<std::uint8_t> encodeControllerData(const Controller& c, std::uint32_t version);
// u32 data size 6, u16 count 0: the empty profile or plugin list.
std::vector<std::uint8_t> encodeEmptyList();

// --- reading ----------------------------------------------------------------------------

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::optional<std::uint16_t> u16();
  std::optional<std::uint32_t> u32();
  std::optional<std::int32_t> i32();
  std::optional<std::string> string();
  std::optional<Rgb> colour();
  std::size_t remaining() const { return bytes_.size() - at_; }

 private:
  bool take(std::size_t n, std::span<const std::uint8_t>& out);
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// A header, or nullopt when the magic is wrong (size is not checked here).
std::optional<Header> parseHeader(std::span<const std::uint8_t, kHeaderSize> bytes);

struct LedsUpdate {
  std::vector<Rgb> colours;
};
struct ZoneLedsUpdate {
  std::uint32_t zone = 0;
  std::vector<Rgb> colours;
};
struct SingleLedUpdate {
  std::int32_t led = 0;
  Rgb colour;
};
struct ModeUpdate {
  std::int32_t modeIndex = 0;
  Mode mode;
};

// The payload parsers trust pkt_size (the span) and require the leading data size, where
// there is one, to fit within it.
std::optional<LedsUpdate> parseUpdateLeds(std::span<const std::uint8_t> payload);
std::optional<ZoneLedsUpdate> parseUpdateZoneLeds(std::span<const std::uint8_t> payload);
std::optional<SingleLedUpdate> parseUpdateSingleLed(std::span<const std::uint8_t> payload);
std::optional<ModeUpdate> parseUpdateMode(std::span<const std::uint8_t> payload,
                                          std::uint32_t version);
// The version a client asks for in REQUEST_PROTOCOL_VERSION or REQUEST_CONTROLLER_DATA:
// the u32 when the payload is exactly 4 bytes, else 0.
std::uint32_t parseVersion(std::span<const std::uint8_t> payload);
// A NUL-terminated name (client name): the bytes up to the first NUL, at most 255 of them,
// with anything outside printable ASCII replaced by '?'.
std::string parseBareName(std::span<const std::uint8_t> payload);

}  // namespace zr::sdk

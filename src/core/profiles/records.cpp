/*
 * Converts profile records between their named fields and the packed byte and 32-bit word layouts
 * listed in the header. Byte arrays are the middle form: each toWords packs the toBytes output
 * four bytes per word, low byte first, and each fromWords unpacks the words and hands them to
 * fromBytes. A key assignment keeps its current half and its default half in one 12-byte array,
 * reached through the helpers at offsets 0 and 6. The system settings place two 16-bit fields in
 * each word, the first of each pair in the high half.
 */
#include "core/profiles/records.h"

namespace zr::profiles {

namespace {

// Byte i goes to word i/4, shifted by 8*(i%4), so the packing is little-endian. For N=14 and W=4,
// word 3 holds bytes 12 and 13 in its low 16 bits, and its top two bytes stay zero.
template <std::size_t N, std::size_t W>
std::array<std::uint32_t, W> packWords(const std::array<std::uint8_t, N>& bytes) {
  std::array<std::uint32_t, W> words{};
  for (std::size_t i = 0; i < N && i / 4 < W; ++i) {
    words[i / 4] |= static_cast<std::uint32_t>(bytes[i]) << (8 * (i % 4));
  }
  return words;
}

// This is the inverse of packWords. For N=14 and W=4, the top two bytes of word 3 are dropped.
template <std::size_t N, std::size_t W>
std::array<std::uint8_t, N> unpackWords(const std::array<std::uint32_t, W>& words) {
  std::array<std::uint8_t, N> bytes{};
  for (std::size_t i = 0; i < N && i / 4 < W; ++i) {
    bytes[i] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
  }
  return bytes;
}

// The three code bytes after the key index are read high byte first. For example, bytes 0x70,
// 0x05, 0x01 give 0x700501.
std::uint32_t code24(const std::array<std::uint8_t, 12>& bytes, std::size_t half) {
  return static_cast<std::uint32_t>(bytes[half + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[half + 3]) << 8 | bytes[half + 4];
}

// Only the low 24 bits of code are kept; anything above bit 23 is lost.
void putCode24(std::array<std::uint8_t, 12>& bytes, std::size_t half, std::uint32_t code) {
  bytes[half + 2] = static_cast<std::uint8_t>(code >> 16);
  bytes[half + 3] = static_cast<std::uint8_t>(code >> 8);
  bytes[half + 4] = static_cast<std::uint8_t>(code);
}

// For example, high 500 and low 30 give 0x01F4001E.
std::uint32_t halves(std::uint16_t high, std::uint16_t low) {
  return static_cast<std::uint32_t>(high) << 16 | low;
}
std::uint16_t high16(std::uint32_t word) {
  return static_cast<std::uint16_t>(word >> 16);
}
std::uint16_t low16(std::uint32_t word) {
  return static_cast<std::uint16_t>(word);
}

}  // namespace

// Bytes 8-10 are always written as zero.
std::array<std::uint8_t, 14> LightInfoRecord::toBytes() const {
  return {mode, brightness, speed, direction, multiColor,  red,         green,
          blue, 0,          0,     0,         zzccLedMode, customGroup, oldLedMode};
}

// Bytes 8-10 are not read, so a round trip through bytes clears them.
LightInfoRecord LightInfoRecord::fromBytes(const std::array<std::uint8_t, 14>& b) {
  LightInfoRecord r;
  r.mode = b[0];
  r.brightness = b[1];
  r.speed = b[2];
  r.direction = b[3];
  r.multiColor = b[4];
  r.red = b[5];
  r.green = b[6];
  r.blue = b[7];
  r.zzccLedMode = b[11];
  r.customGroup = b[12];
  r.oldLedMode = b[13];
  return r;
}

std::array<std::uint32_t, 4> LightInfoRecord::toWords() const {
  return packWords<14, 4>(toBytes());
}

LightInfoRecord LightInfoRecord::fromWords(const std::array<std::uint32_t, 4>& words) {
  return fromBytes(unpackWords<14, 4>(words));
}

std::array<std::uint8_t, 9> AudioLightRecord::toBytes() const {
  return {audioMode, backRed,  backGreen,   backBlue, foreRed,
          foreGreen, foreBlue, sevenColors, colorType};
}

AudioLightRecord AudioLightRecord::fromBytes(const std::array<std::uint8_t, 9>& b) {
  // The brace order follows the field declaration order, which is the same order toBytes uses.
  return {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8]};
}

std::array<std::uint32_t, 3> AudioLightRecord::toWords() const {
  return packWords<9, 3>(toBytes());
}

AudioLightRecord AudioLightRecord::fromWords(const std::array<std::uint32_t, 3>& words) {
  return fromBytes(unpackWords<9, 3>(words));
}

// Byte 10 carries the present flag; every other byte from 8 to 13 is zero.
std::array<std::uint8_t, 14> LightListEntry::toBytes() const {
  return {mode, brightness, speed, direction, multiColor, red, green, blue, 0, 0, present, 0, 0, 0};
}

KeyAssignmentRecord KeyAssignmentRecord::make(std::uint16_t keyIndex, std::uint32_t current,
                                              std::uint32_t fallback) {
  KeyAssignmentRecord r;
  // The key index is stored little-endian in both halves, at bytes 0-1 and 6-7.
  for (std::size_t half : {0u, 6u}) {
    r.bytes[half] = static_cast<std::uint8_t>(keyIndex);
    r.bytes[half + 1] = static_cast<std::uint8_t>(keyIndex >> 8);
  }
  putCode24(r.bytes, 0, current);
  putCode24(r.bytes, 6, fallback);
  return r;
}

std::uint16_t KeyAssignmentRecord::keyIndex() const {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t KeyAssignmentRecord::currentCode() const {
  return code24(bytes, 0);
}
std::uint32_t KeyAssignmentRecord::defaultCode() const {
  return code24(bytes, 6);
}
void KeyAssignmentRecord::setCurrentCode(std::uint32_t code) {
  putCode24(bytes, 0, code);
}

// The loop copies bytes 6-11 onto bytes 0-5, so the current code becomes the default code.
void KeyAssignmentRecord::restoreDefault() {
  for (std::size_t i = 0; i < 6; ++i) {
    bytes[i] = bytes[i + 6];
  }
}

// Only the type byte of the current half is tested; the default half is ignored.
bool KeyAssignmentRecord::playsMacro() const {
  return bytes[2] == kMacroTypeA || bytes[2] == kMacroTypeB;
}

// Positions come back in ascending list order, and the result is empty when no key matches.
std::vector<std::size_t> keysPlayingMacro(const KeyList& keys, std::uint8_t number) {
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].playsMacro() && keys[i].macroNumber() == number) {
      positions.push_back(i);
    }
  }
  return positions;
}

SystemWords KeyboardSystemSettings::toWords() const {
  return {halves(repeatDelay, repeat), halves(pollingRate, key6Flag), halves(winFlag, wFlag)};
}

KeyboardSystemSettings KeyboardSystemSettings::fromWords(const SystemWords& w) {
  // The brace order relies on the declaration order: the high half of a is repeatDelay, the low
  // half of a is repeat, and so on through c.
  return {high16(w.a), low16(w.a), high16(w.b), low16(w.b), high16(w.c), low16(w.c)};
}

SystemWords MouseSystemSettings::toWords() const {
  return {halves(mouseSpeed, doubleClickTime), halves(scrollPage, pointerPrecision),
          halves(reportRate, wheelLines)};
}

MouseSystemSettings MouseSystemSettings::fromWords(const SystemWords& w) {
  return {high16(w.a), low16(w.a), high16(w.b), low16(w.b), high16(w.c), low16(w.c)};
}

// x and y are each written low byte first.
std::array<std::uint8_t, 9> DpiStage::toBytes() const {
  return {enabled,
          separateXY,
          static_cast<std::uint8_t>(x),
          static_cast<std::uint8_t>(x >> 8),
          static_cast<std::uint8_t>(y),
          static_cast<std::uint8_t>(y >> 8),
          red,
          green,
          blue};
}

DpiStage DpiStage::fromBytes(const std::array<std::uint8_t, 9>& b) {
  DpiStage s;
  s.enabled = b[0];
  s.separateXY = b[1];
  s.x = static_cast<std::uint16_t>(b[2] | b[3] << 8);
  s.y = static_cast<std::uint16_t>(b[4] | b[5] << 8);
  s.red = b[6];
  s.green = b[7];
  s.blue = b[8];
  return s;
}

// The returned pointer refers into entries, so it is valid only while that vector is unchanged.
const CorrectionEntry* chosenCorrection(const std::vector<CorrectionEntry>& entries) {
  for (const auto& entry : entries) {
    if (entry.select != 0) {
      return &entry;
    }
  }
  return nullptr;
}

// The array order matches the field declaration order, which fromArray reads back index by index.
std::array<std::int32_t, 8> HeadsetAudioSettings::toArray() const {
  return {magicEnable, magicType,  eqType,           customEqSelectIndex,
          micInSelect, micInValue, micMonitorSelect, micMonitorValue};
}

HeadsetAudioSettings HeadsetAudioSettings::fromArray(const std::array<std::int32_t, 8>& v) {
  return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
}

}  // namespace zr::profiles

/*
 * Builds the FirmwareImage each simulated product starts from. That image holds a 34-byte device
 * record, whose head baseInfo fills and whose tail is a serial derived from the product ID. It
 * also holds zeroed settings memory in one block per profile with default lighting in each, a key
 * or button table in hardware slot order, and the sizes of the other memories. The keyboard's
 * table reorders its position codes into matrix-scan order, and the mouse's lays out its button
 * codes in wiring order with spare slots. Pad and headset share lightingOnlyImage and get no key
 * table or macro memory.
 */
#include "sim/firmware_tables.h"

#include <algorithm>
#include <numeric>

namespace zr::sim {
namespace {

constexpr KeyCode key(uint8_t usage) {
  // Both helpers make type-0x20 codes: key puts a usage in the third byte, modifier puts bits in
  // the second.
  return {0x20, 0x00, usage};
}
constexpr KeyCode modifier(uint8_t bits) {
  return {0x20, bits, 0x00};
}

void putLe16(std::vector<uint8_t>& bytes, std::size_t at, uint16_t value) {
  // Low byte at at, high byte at at+1, unchecked, so at+1 must lie inside the buffer; 0x2004
  // writes 0x04 then 0x20.
  bytes[at] = static_cast<uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void putLe16(DeviceInfo& info, std::size_t at, uint16_t value) {
  info[at] = static_cast<uint8_t>(value & 0xFF);
  info[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Common head of every device information record: record version, product ID, firmware
// version, key slots, macro units, profile count, light count.
DeviceInfo baseInfo(uint16_t productId, uint16_t firmware, uint8_t keySlots, uint8_t macroUnits,
                    uint8_t profiles, uint8_t lights) {
  DeviceInfo info{};
  // Bytes 9..19 stay zero here; the mouse fills its sensor and DPI fields afterwards.
  info[0] = 0x01;
  putLe16(info, 1, productId);
  putLe16(info, 3, firmware);
  info[kInfoKeySlots] = keySlots;
  info[kInfoMacroUnits] = macroUnits;
  info[7] = profiles;
  info[8] = lights;
  // A serial number fills the tail of the record.
  for (std::size_t i = 20; i < kDeviceInfoSize; ++i) {
    // Each of bytes 20..33 is the ASCII digit 0x30 + (i*7 + productId) % 10; for the keyboard
    // (0x2004 = 8196) byte 20 is (140 + 8196) % 10 = 6, so 0x36.
    info[i] = static_cast<uint8_t>(0x30 + (i * 7 + productId) % 10);
  }
  return info;
}

std::vector<uint8_t> statusBytes(uint8_t level, uint8_t charge = kChargeOnBattery) {
  // Only level and charge are set; all other bytes, connection and phone included, stay 0.
  std::vector<uint8_t> status(56, 0);
  status[kStatusLevel] = level;
  status[kStatusCharge] = charge;
  return status;
}

// Lighting part shared by the settings blocks of every product: effect code, brightness,
// inverted speed, direction, multicolour flag, colour.
void putLighting(std::vector<uint8_t>& memory, std::size_t block, uint8_t effect, uint8_t red,
                 uint8_t green, uint8_t blue) {
  // Byte block+0 is never written; in profile 0 it is the active-profile byte, which the zeroed
  // settings leave at 0.
  memory[block + 1] = effect;
  memory[block + 2] = 4;  // brightness
  memory[block + 3] = 2;  // 4 - speed
  memory[block + 4] = 0;  // direction
  memory[block + 5] = 1;  // multicolour
  memory[block + 6] = red;
  memory[block + 7] = green;
  memory[block + 8] = blue;
}

}  // namespace

const std::array<KeyCode, kKeyboardKeyPositions>& keyboardPositionCodes() {
  // Built once, on first call, as a function-local static. Positions 18..20 and 104 carry usage
  // 0x00, and some entries use types 0xA0 or 0xD0 instead of key or modifier codes.
  static const std::array<KeyCode, kKeyboardKeyPositions> codes = {{
      key(0x29),          key(0x3A),          key(0x3B),
      key(0x3C),          key(0x3D),          key(0x3E),  // 0-5
      key(0x3F),          key(0x40),          key(0x41),
      key(0x42),          key(0x43),          key(0x44),  // 6-11
      key(0x45),          key(0x46),          key(0x47),
      key(0x48),          {0xA0, 0x1B, 0x00}, {0xA0, 0x24, 0x00},  // 12-17
      key(0x00),          key(0x00),          key(0x00),
      key(0x35),          key(0x1E),          key(0x1F),  // 18-23
      key(0x20),          key(0x21),          key(0x22),
      key(0x23),          key(0x24),          key(0x25),  // 24-29
      key(0x26),          key(0x27),          key(0x2D),
      key(0x2E),          key(0x2A),          key(0x49),  // 30-35
      key(0x4A),          key(0x4B),          key(0x53),
      key(0x54),          key(0x55),          key(0x56),  // 36-41
      key(0x2B),          key(0x14),          key(0x1A),
      key(0x08),          key(0x15),          key(0x17),  // 42-47
      key(0x1C),          key(0x18),          key(0x0C),
      key(0x12),          key(0x13),          key(0x2F),  // 48-53
      key(0x30),          key(0x31),          key(0x4C),
      key(0x4D),          key(0x4E),          key(0x5F),  // 54-59
      key(0x60),          key(0x61),          key(0x32),
      key(0x39),          key(0x04),          key(0x16),  // 60-65
      key(0x07),          key(0x09),          key(0x0A),
      key(0x0B),          key(0x0D),          key(0x0E),  // 66-71
      key(0x0F),          key(0x33),          key(0x34),
      key(0x28),          key(0x5C),          key(0x5D),  // 72-77
      key(0x5E),          key(0x8A),          key(0x8B),
      key(0x90),          key(0x91),          key(0x88),  // 78-83
      modifier(0x02),     key(0x1D),          key(0x1B),
      key(0x06),          key(0x19),          key(0x05),  // 84-89
      key(0x11),          key(0x10),          key(0x36),
      key(0x37),          key(0x38),          modifier(0x20),  // 90-95
      key(0x52),          key(0x59),          key(0x5A),
      key(0x5B),          key(0x87),          key(0x89),  // 96-101
      key(0x64),          key(0x85),          key(0x00),
      modifier(0x01),     modifier(0x08),     modifier(0x04),  // 102-107
      key(0x2C),          modifier(0x40),     {0xA0, 0x01, 0x00},
      key(0x65),          modifier(0x10),     key(0x50),  // 108-113
      key(0x51),          key(0x4F),          key(0x62),
      key(0x63),          key(0x58),          key(0x57),           // 114-119
      {0xD0, 0xA2, 0x01}, {0xD0, 0xA2, 0x02}, {0xD0, 0xA2, 0x03},  // 120-122
      {0xD0, 0xA2, 0x04}, {0xD0, 0xA2, 0x05}, modifier(0x80),      // 123-125
  }};
  return codes;
}

std::vector<uint8_t> keyboardKeyTable() {
  // The firmware scans its matrix in six lines, so its slots interleave the page's rows:
  // slot order takes every sixth position, line by line. Right shift (position 95) sits at
  // slot 82, where the host expects it.
  std::array<std::size_t, kKeyboardKeyPositions> order{};
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [](std::size_t a, std::size_t b) {
    // Groups positions by position % 6, ascending within a group, 21 per line: before the swap,
    // slot s holds position (s % 21) * 6 + s / 21, so slots 0, 1, 2 hold 0, 6, 12.
    return a % 6 != b % 6 ? a % 6 < b % 6 : a < b;
  });
  auto rightShift = std::find(order.begin(), order.end(), std::size_t{95});
  // Position 95 (95 % 6 = 5, 95 / 6 = 15) would sit at slot 5 * 21 + 15 = 120; the swap moves it
  // to slot 82 and sends slot 82's position 117 to slot 120. Position 95 is always present, so
  // find never returns end.
  std::iter_swap(rightShift, order.begin() + 82);

  const auto& codes = keyboardPositionCodes();
  std::vector<uint8_t> table;
  table.reserve(3 * kKeyboardKeyPositions);
  for (std::size_t position : order) {
    // Slot s occupies bytes 3s..3s+2, 378 bytes in all.
    table.insert(table.end(), codes[position].begin(), codes[position].end());
  }
  return table;
}

const std::array<KeyCode, 11>& mouseButtonCodes() {
  static const std::array<KeyCode, 11> codes = {{
      {0x10, 0x01, 0x00},
      {0x10, 0x02, 0x00},
      {0x10, 0x04, 0x00},
      {0x10, 0x10, 0x00},
      {0x10, 0x08, 0x00},
      {0x13, 0x01, 0x00},
      {0x13, 0x02, 0x00},
      {0x13, 0x03, 0x00},
      {0xA0, 0x1B, 0x00},
      {0x16, 0x90, 0x01},
      {0x14, 0x78, 0x02},
  }};
  return codes;
}

std::vector<uint8_t> mouseButtonTable() {
  // Left, right, middle, then the side buttons in the order the firmware wires them; five
  // spare slots stay empty.
  static constexpr std::array<std::size_t, 11> order = {0, 1, 2, 4, 3, 5, 6, 7, 8, 9, 10};
  // Logical buttons 3 and 4 trade slots; slots 11..15 keep the zeros of this 48-byte fill.
  std::vector<uint8_t> table(3 * 16, 0);
  for (std::size_t slot = 0; slot < order.size(); ++slot) {
    const KeyCode& code = mouseButtonCodes()[order[slot]];
    std::copy(code.begin(), code.end(), table.begin() + static_cast<std::ptrdiff_t>(3 * slot));
  }
  return table;
}

FirmwareImage keyboardImage() {
  FirmwareImage image;
  // 126 key slots, 0x20 macro units, 4 profiles, 126 lights.
  image.deviceInfo = baseInfo(0x2004, 0x0105, 126, 0x20, 4, 126);
  image.profileSpacing = 64;
  image.profileCount = 4;
  // 4 profiles x 64 bytes = 256 zero bytes before the per-profile defaults go in.
  image.settings.assign(image.profileSpacing * image.profileCount, 0);
  for (std::size_t p = 0; p < image.profileCount; ++p) {
    const std::size_t block = p * image.profileSpacing;
    putLighting(image.settings, block, 0x01, 0, 180, 255);
    image.settings[block + 22] = 0;  // report rate index
  }
  image.keyTable = keyboardKeyTable();
  image.secondaryTableSize = 512 / 3;
  // Taken from the record, so it matches what the host reads: 0x20 units x 128 = 4096 bytes.
  image.macroCapacity = std::size_t{image.deviceInfo[kInfoMacroUnits]} * 128;
  // Every fire-key write of nonzero length is answered out of range.
  image.fireKeyCapacity = 0;
  image.status = statusBytes(100, kChargeCharged);
  image.ledFrameSize = 512;
  image.indexedDataSize = 256;
  return image;
}

FirmwareImage mouseImage() {
  FirmwareImage image;
  image.deviceInfo = baseInfo(0x2101, 0x0210, 16, 0x10, 4, 15);
  putLe16(image.deviceInfo, kInfoSensorLow, 0x3325);
  image.deviceInfo[kInfoDpiStep] = 50;
  // With a base of 50 DPI and 50 DPI per step, slider position s stands for 50 + 50 * s DPI, at
  // most 50 + 50 * 239 = 12000.
  putLe16(image.deviceInfo, kInfoDpiStepsLow, 239);
  putLe16(image.deviceInfo, kInfoDpiBaseLow, 50);
  image.profileSpacing = 128;
  image.profileCount = 4;
  image.settings.assign(image.profileSpacing * image.profileCount, 0);
  // Slider positions: 7 gives 50 + 7 * 50 = 400 DPI, 15 gives 800, 127 gives 6400.
  static constexpr std::array<uint16_t, 5> stageSteps = {7, 15, 31, 63, 127};  // 400 .. 6400 DPI
  static constexpr std::array<std::array<uint8_t, 3>, 5> stageColours = {
      {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}}};
  for (std::size_t p = 0; p < image.profileCount; ++p) {
    const std::size_t block = p * image.profileSpacing;
    putLighting(image.settings, block, 0x01, 255, 0, 0);
    image.settings[block + 11] = 3;  // report rate index
    image.settings[block + 12] = 1;  // active DPI stage
    for (std::size_t i = 0; i < 5; ++i) {
      // Five 9-byte stage records fill block+14..block+58: bytes 1 and 0, the step written twice,
      // then the stage colour.
      const std::size_t stage = block + 14 + 9 * i;
      image.settings[stage] = 1;
      image.settings[stage + 1] = 0;
      putLe16(image.settings, stage + 2, stageSteps[i]);
      putLe16(image.settings, stage + 4, stageSteps[i]);
      std::copy(stageColours[i].begin(), stageColours[i].end(),
                image.settings.begin() + static_cast<std::ptrdiff_t>(stage + 6));
    }
    // Bytes 59..63 of each block: a 1, then two 16-bit little-endian values.
    image.settings[block + 59] = 1;
    putLe16(image.settings, block + 60, 1920);
    putLe16(image.settings, block + 62, 1080);
  }
  image.keyTable = mouseButtonTable();
  image.secondaryTableSize = 512 / 3;
  // 0x10 units x 128 = 2048 bytes of macro memory.
  image.macroCapacity = std::size_t{image.deviceInfo[kInfoMacroUnits]} * 128;
  image.fireKeyCapacity = 4096;  // four sequences of 30 shots (2880 event bytes) and headers
  image.status = statusBytes(85);
  image.ledFrameSize = 512;
  image.indexedDataSize = 64;
  return image;
}

namespace {

FirmwareImage lightingOnlyImage(uint16_t productId, uint8_t lights, uint8_t battery) {
  FirmwareImage image;
  // No key slots or macro units. keyTable, macroCapacity, fireKeyCapacity and indexedDataSize keep
  // their defaults, so reads or writes of length 1 or more on those regions fail.
  image.deviceInfo = baseInfo(productId, 0x0100, 0, 0, 4, lights);
  image.profileSpacing = 64;
  image.profileCount = 4;
  image.settings.assign(image.profileSpacing * image.profileCount, 0);
  for (std::size_t p = 0; p < image.profileCount; ++p) {
    putLighting(image.settings, p * image.profileSpacing, 0x01, 0, 180, 255);
  }
  // Size 0 leaves the constructor's flag loop with nothing to do.
  image.secondaryTableSize = 0;
  // The given battery level, with the charge state left on battery.
  image.status = statusBytes(battery);
  image.ledFrameSize = 512;
  return image;
}

}  // namespace

FirmwareImage padImage() {
  // Battery level 0.
  return lightingOnlyImage(0x2201, 15, 0);
}

FirmwareImage headsetImage() {
  // 13 lights, matching HeadsetFirmware::kLedCount; battery level 80.
  return lightingOnlyImage(0x1630, 13, 80);
}

}  // namespace zr::sim

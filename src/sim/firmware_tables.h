#pragma once
// Facts the simulated firmware is built from: device information records, key and button
// tables in hardware slot order, memory sizes and default settings blocks. Kept apart from
// the serving and command mechanics.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zr::sim {

inline constexpr std::size_t kDeviceInfoSize = 34;
using DeviceInfo = std::array<uint8_t, kDeviceInfoSize>;

// Device information byte positions the host reads.
inline constexpr std::size_t kInfoKeySlots = 5;      // hardware key/button slots
inline constexpr std::size_t kInfoMacroUnits = 6;    // macro memory in units of 128 bytes
inline constexpr std::size_t kInfoSensorLow = 9;     // mouse: sensor identifier, 16 bits LE
inline constexpr std::size_t kInfoDpiStep = 11;      // mouse: DPI per slider step
inline constexpr std::size_t kInfoDpiStepsLow = 12;  // mouse: number of slider steps, 16 bits LE
inline constexpr std::size_t kInfoDpiBaseLow = 14;   // mouse: DPI at slider position 0, 16 bits LE

inline constexpr std::size_t kKeyboardKeyPositions = 126;
using KeyCode = std::array<uint8_t, 3>;  // type, p1, p2

// The keyboard's default code of each key position 0..125 (the page's key numbering).
const std::array<KeyCode, kKeyboardKeyPositions>& keyboardPositionCodes();
// The keyboard's hardware key table (126 slots, 3 bytes each) in the firmware's own slot
// order, which follows its key matrix rather than the page's numbering.
std::vector<uint8_t> keyboardKeyTable();
// The mouse's default code of each logical button 0..10.
const std::array<KeyCode, 11>& mouseButtonCodes();
// The mouse's hardware button table: 16 slots (the eleven buttons and five spare slots).
std::vector<uint8_t> mouseButtonTable();

// The power status record the status command reads, in the layout the host's power panel
// reads: battery level in percent, charge state (0 on battery, 1 charging, 2 charged); byte 3
// (the connection) and byte 5 (a phone on the pad) are the host's or stay 0.
inline constexpr std::size_t kStatusLevel = 0;
inline constexpr std::size_t kStatusCharge = 1;
inline constexpr std::size_t kStatusPhone = 5;
inline constexpr uint8_t kChargeOnBattery = 0;
inline constexpr uint8_t kChargeCharging = 1;
inline constexpr uint8_t kChargeCharged = 2;

// The memory a firmware model is built with.
struct FirmwareImage {
  DeviceInfo deviceInfo{};
  std::size_t profileSpacing = 64;  // settings block of profile p starts at p x spacing
  std::size_t profileCount = 4;
  std::vector<uint8_t> settings;  // profileSpacing x profileCount bytes; byte 0: active profile
  std::vector<uint8_t> keyTable;  // 3 bytes per slot
  std::size_t secondaryTableSize = 0;
  std::size_t macroCapacity = 0;  // deviceInfo byte 6 x 128
  std::size_t fireKeyCapacity = 0;
  std::vector<uint8_t> status;  // read with the status command; see kStatusLevel

  std::size_t ledFrameSize = 512;   // lighting frame memory
  std::size_t indexedDataSize = 0;  // per-key light map memory
};

FirmwareImage keyboardImage();
FirmwareImage mouseImage();
FirmwareImage padImage();
FirmwareImage headsetImage();

}  // namespace zr::sim

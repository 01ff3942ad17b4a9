#pragma once
// The mouse's byte layouts: its settings block (written with 0x06, read back with 0x05), the
// memory map of its profiles, the default codes of its eleven logical buttons and the
// device-information bytes it uses.
//
// Settings block, 66 bytes, at profile x 128 of the settings memory (byte 0 of that memory is
// the number of the profile active in the mouse):
//   0        0 (profile number field)
//   1        effect code of the light mode ("SelectItem"; a custom mode sends the code of mode 0)
//   2        brightness ("Light")          3  4 - "Speed"        4  "Fx" (direction)
//   5        "MultiColor"                  6, 7, 8  "Red", "Green", "Blue"
//   9, 10    0
//   11       report-rate index ("ReportStages"/"StageActive", bits 16-23 of system word C)
//   12       active DPI stage              13  0
//   14+9i    DPI stage i (i = 0..4), 9 bytes each; stages the profile lacks are zero
//   59       flag (1)                      60-61, 62-63  screen width, height (LE)
//   64, 65   "CorrectMinSq", "CorrectPixThresh" of the chosen lift-off entry (0 if none)
// The read-back takes 71 bytes at p x 128.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/profiles/records.h"

namespace zr::devices {

inline constexpr std::size_t kMouseSettingsBlockSize = 66;
inline constexpr std::size_t kMouseReadBackSize = 71;
inline constexpr uint16_t kMouseProfileSpacing = 128;
inline constexpr std::size_t kMouseStageCount = 5;
inline constexpr std::size_t kMouseStageOffset = 14;
inline constexpr std::size_t kMouseStageSize = 9;
inline constexpr std::size_t kMouseLightModes = 10;  // modes 0-9; above: custom

// Block byte positions the read-back interprets.
inline constexpr std::size_t kMouseByteEffect = 1;
inline constexpr std::size_t kMouseByteBrightness = 2;
inline constexpr std::size_t kMouseByteSpeed = 3;
inline constexpr std::size_t kMouseByteMultiColour = 5;
inline constexpr std::size_t kMouseByteRed = 6;
inline constexpr std::size_t kMouseByteReportRate = 11;
inline constexpr std::size_t kMouseByteActiveStage = 12;

// Device information bytes of the mouse.
inline constexpr std::size_t kInfoButtonSlots = 5;  // 3 bytes per slot in the button table
inline constexpr std::size_t kInfoMacroUnits = 6;   // macro memory in units of 128 bytes
inline constexpr std::size_t kMacroUnitBytes = 128;
inline constexpr std::size_t kMaxButtonTableBytes = 512;

// The eleven logical buttons and the code each has by default (type, p1, p2).
inline constexpr std::size_t kMouseButtonCount = 11;
using ButtonCode = std::array<uint8_t, 3>;
inline constexpr std::array<ButtonCode, kMouseButtonCount> kMouseButtonDefaults = {{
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

// Report-rate indices the mouse knows.
inline constexpr int kMouseReportRates = 5;

struct MouseSettingsSource {
  profiles::LightInfoRecord light;
  std::span<const uint8_t> effectCodes;
  profiles::SystemWords system;
  int activeStage = 0;
  std::span<const profiles::DpiStage> stages;
  std::span<const profiles::CorrectionEntry> corrections;
  int flag = 1;
  int width = 0;
  int height = 0;
};

using MouseSettingsBlock = std::array<uint8_t, kMouseSettingsBlockSize>;
MouseSettingsBlock buildMouseSettingsBlock(const MouseSettingsSource& source);

}  // namespace zr::devices

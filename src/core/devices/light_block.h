#pragma once
// The 21-byte lighting block of the mouse pad and the headset, their own settings record:
//   0        number of the profile active in the device (as last read)
//   1        light mode number (on the wire: its effect code)
//   2        brightness 0-4
//   3        speed: "Speed" in the model, 4 - "Speed" on the wire
//   4        direction, as last read
//   5        multicolour flag
//   6, 7, 8  red, green, blue
//   9-20     as last read
// Written with 0x06 at profile x 64; read back as 26 bytes at p x 64 after the active profile
// p (1 byte at 0).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/profiles/records.h"

namespace zr::devices {

inline constexpr std::size_t kLightBlockSize = 21;
inline constexpr std::size_t kLightBlockReadSize = 26;
inline constexpr uint16_t kLightBlockSpacing = 64;
inline constexpr int32_t kLightBlockMaxProfile = 0x0F;

using LightBlock = std::array<uint8_t, kLightBlockSize>;

// Copies mode, brightness, "Speed", multicolour and colour of a lighting record into bytes 1, 2,
// 3, 5 and 6-8; the other bytes keep their values.
void applyLightInfo(LightBlock& block, const profiles::LightInfoRecord& light);

// The block as the device stores it: byte 1 the effect code of the mode (a mode with no code
// sends the code of mode 0), byte 3 = 4 - speed.
LightBlock lightBlockWireCopy(const LightBlock& block, std::span<const uint8_t> effectCodes);

// Takes a read-back into the block: its first 21 bytes with byte 0 = profile, the effect code of
// byte 1 turned back into a mode number (kept as it is when no mode has it), byte 3 turned back
// into "Speed". Brightness and speed bytes above 4 are out of range and keep the block's
// previous values.
void takeLightBlockReadBack(LightBlock& block, std::span<const uint8_t, kLightBlockReadSize> read,
                            uint8_t profile, std::span<const uint8_t> effectCodes);

// The working lighting record of a block (mode, brightness, speed, direction, multicolour,
// colour; the other fields from `base`).
profiles::LightInfoRecord lightInfoOf(const LightBlock& block, profiles::LightInfoRecord base);

}  // namespace zr::devices

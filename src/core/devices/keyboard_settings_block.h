#pragma once
// The keyboard's 26-byte settings block: written with write block and read with read block at
// offset profile x 64.
//
//   byte  0     the value argument of the write (0)
//         1     effect code of the light mode (0xFE for the music modes: "keep your mode")
//         2     brightness 0-4          3  4 - speed            4  direction
//         5     multicolour flag        6-8  0, 180, 255 (a fixed colour the keyboard expects)
//         9-17  0                       18 "ZZCCLedMode"        19 "WFlag"
//         20    "Key6Flag"              21 "WinFlag"            22 "PollingRate"
//         23-24 0                       25 "CustomGroup"
//
// "Repeat" and "RepeatDelay" stay on the host.
//
// Decoding takes only values that are in range: an unknown effect code, a brightness or speed
// byte above 4 or a custom group beyond the profile's groups is ignored (the field keeps its
// value). The colour bytes are never read back: the user's colour stays.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/profiles/records.h"

namespace zr::devices::keyboard {

inline constexpr std::size_t kSettingsBlockSize = 26;
inline constexpr std::uint16_t kProfileSpacing = 64;
inline constexpr std::uint8_t kKeepModeCode = 0xFE;
inline constexpr std::uint8_t kMusicEffectA = 29;
inline constexpr std::uint8_t kMusicEffectB = 30;
inline constexpr std::array<std::uint8_t, 3> kWireColour = {0, 180, 255};
inline constexpr std::uint8_t kCustomGroups = 5;

using SettingsBlock = std::array<std::uint8_t, kSettingsBlockSize>;

// Settings block byte positions.
namespace block {
inline constexpr std::size_t kValue = 0;
inline constexpr std::size_t kEffect = 1;
inline constexpr std::size_t kBrightness = 2;
inline constexpr std::size_t kSpeed = 3;
inline constexpr std::size_t kDirection = 4;
inline constexpr std::size_t kMultiColor = 5;
inline constexpr std::size_t kColour = 6;
inline constexpr std::size_t kZzccLedMode = 18;
inline constexpr std::size_t kWFlag = 19;
inline constexpr std::size_t kKey6Flag = 20;
inline constexpr std::size_t kWinFlag = 21;
inline constexpr std::size_t kPollingRate = 22;
inline constexpr std::size_t kCustomGroup = 25;
}  // namespace block

// The block for a lighting record and the system settings; nullopt when the light mode has no
// effect code (effectCodes[mode] does not exist).
std::optional<SettingsBlock> encodeSettingsBlock(std::uint8_t value,
                                                 const profiles::LightInfoRecord& light,
                                                 const profiles::KeyboardSystemSettings& system,
                                                 std::span<const std::uint8_t> effectCodes);

// What a read block says, in range.
struct DecodedSettings {
  std::optional<std::uint8_t> mode;  // nullopt: keep the current mode (0xFE or unknown code)
  std::optional<std::uint8_t> brightness;
  std::optional<std::uint8_t> speed;
  std::uint8_t direction = 0;
  std::uint8_t multiColor = 0;
  std::uint8_t zzccLedMode = 0;
  std::optional<std::uint8_t> customGroup;
  std::uint8_t wFlag = 0;
  std::uint8_t key6Flag = 0;
  std::uint8_t winFlag = 0;
};
DecodedSettings decodeSettingsBlock(std::span<const std::uint8_t, kSettingsBlockSize> bytes,
                                    std::span<const std::uint8_t> effectCodes);

// Stores the decoded values into the lighting record and the system settings (fields that
// were out of range keep their values; the colour is not touched).
void applyDecodedSettings(const DecodedSettings& decoded, profiles::LightInfoRecord& light,
                          profiles::KeyboardSystemSettings& system);

}  // namespace zr::devices::keyboard

/*
 * Converts between a keyboard lighting record plus its system settings and the 26-byte settings
 * block. Encoding starts from an all-zero block and fills each position named in the block
 * namespace, turning the light mode into a wire code through the caller's effectCodes table.
 * Decoding goes the other way into a DecodedSettings whose optional fields stay empty when a byte
 * is out of range. applyDecodedSettings then copies into the records only what decoding filled in.
 * Mode numbers come back unchanged only when the same effectCodes table is passed both ways.
 */
#include "core/devices/keyboard_settings_block.h"

namespace zr::devices::keyboard {

std::optional<SettingsBlock> encodeSettingsBlock(std::uint8_t value,
                                                 const profiles::LightInfoRecord& light,
                                                 const profiles::KeyboardSystemSettings& system,
                                                 std::span<const std::uint8_t> effectCodes) {
  // A mode with no entry has no code to send, so no block is built. With three codes, mode 3 gives
  // nullopt, and an empty table rejects every mode.
  if (light.mode >= effectCodes.size()) {
    return std::nullopt;
  }
  SettingsBlock bytes{};
  bytes[block::kValue] = value;
  const std::uint8_t effect = effectCodes[light.mode];
  // Because the keep-mode code is sent, decoding leaves mode empty, so a music mode in the record
  // survives a read-back of its own block.
  bytes[block::kEffect] =
      effect == kMusicEffectA || effect == kMusicEffectB ? kKeepModeCode : effect;
  const std::uint8_t brightness =
      light.brightness > profiles::kLightLevelMax ? profiles::kLightLevelMax : light.brightness;
  const std::uint8_t speed =
      light.speed > profiles::kLightLevelMax ? profiles::kLightLevelMax : light.speed;
  bytes[block::kBrightness] = brightness;
  // Clamping first keeps the subtraction from wrapping. Speed 1 goes out as 3; speed 9 is clamped
  // to 4 and goes out as 0.
  bytes[block::kSpeed] = static_cast<std::uint8_t>(profiles::kLightLevelMax - speed);
  bytes[block::kDirection] = light.direction;
  bytes[block::kMultiColor] = light.multiColor;
  for (std::size_t i = 0; i < kWireColour.size(); ++i) {
    bytes[block::kColour + i] = kWireColour[i];
  }
  bytes[block::kZzccLedMode] = light.zzccLedMode;
  // Set through applySystemChange, these fields hold 0 or 1 and the polling rate an index 0-3, so
  // narrowing to one byte keeps the value.
  bytes[block::kWFlag] = static_cast<std::uint8_t>(system.wFlag);
  bytes[block::kKey6Flag] = static_cast<std::uint8_t>(system.key6Flag);
  bytes[block::kWinFlag] = static_cast<std::uint8_t>(system.winFlag);
  bytes[block::kPollingRate] = static_cast<std::uint8_t>(system.pollingRate);
  bytes[block::kCustomGroup] = light.customGroup;
  return bytes;
}

DecodedSettings decodeSettingsBlock(std::span<const std::uint8_t, kSettingsBlockSize> bytes,
                                    std::span<const std::uint8_t> effectCodes) {
  DecodedSettings decoded;
  const std::uint8_t effect = bytes[block::kEffect];
  if (effect != kKeepModeCode) {
    // The first matching index wins when codes repeat. The 0xFF bound keeps the index within the
    // uint8_t mode.
    for (std::size_t i = 0; i < effectCodes.size() && i <= 0xFF; ++i) {
      if (effectCodes[i] == effect) {
        decoded.mode = static_cast<std::uint8_t>(i);
        break;
      }
    }
  }
  if (bytes[block::kBrightness] <= profiles::kLightLevelMax) {
    decoded.brightness = bytes[block::kBrightness];
  }
  if (bytes[block::kSpeed] <= profiles::kLightLevelMax) {
    // This is the inverse of the encoding: wire 3 becomes speed 1. A byte such as 7 leaves speed
    // empty instead of wrapping.
    decoded.speed = static_cast<std::uint8_t>(profiles::kLightLevelMax - bytes[block::kSpeed]);
  }
  decoded.direction = bytes[block::kDirection];
  decoded.multiColor = bytes[block::kMultiColor];
  decoded.zzccLedMode = bytes[block::kZzccLedMode];
  if (bytes[block::kCustomGroup] < kCustomGroups) {
    decoded.customGroup = bytes[block::kCustomGroup];
  }
  // Byte 22 (polling rate) is not decoded, so applying a read-back never changes
  // system.pollingRate.
  decoded.wFlag = bytes[block::kWFlag];
  decoded.key6Flag = bytes[block::kKey6Flag];
  decoded.winFlag = bytes[block::kWinFlag];
  return decoded;
}

// Direction, multicolour, LED mode and the three flags are always overwritten, while mode,
// brightness, speed and custom group change only when decoding accepted them.
void applyDecodedSettings(const DecodedSettings& decoded, profiles::LightInfoRecord& light,
                          profiles::KeyboardSystemSettings& system) {
  if (decoded.mode) {
    light.mode = *decoded.mode;
  }
  if (decoded.brightness) {
    light.brightness = *decoded.brightness;
  }
  if (decoded.speed) {
    light.speed = *decoded.speed;
  }
  light.direction = decoded.direction;
  light.multiColor = decoded.multiColor;
  light.zzccLedMode = decoded.zzccLedMode;
  if (decoded.customGroup) {
    light.customGroup = *decoded.customGroup;
  }
  system.wFlag = decoded.wFlag;
  system.key6Flag = decoded.key6Flag;
  system.winFlag = decoded.winFlag;
}

}  // namespace zr::devices::keyboard

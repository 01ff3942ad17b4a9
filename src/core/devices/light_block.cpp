/*
 * Moves lighting values between a LightInfoRecord, the host-side LightBlock and the wire form
 * written to and read from the pad or headset. The host block holds mode numbers and the model's
 * speed. Only the wire copy carries effect codes and inverted speed, and taking a read-back undoes
 * both.
 */
#include "core/devices/light_block.h"

#include <algorithm>

#include "core/devices/light_effect_codes.h"

namespace zr::devices {

void applyLightInfo(LightBlock& block, const profiles::LightInfoRecord& light) {
  block[1] = light.mode;
  // Brightness and speed are clamped to 0-4; the colour bytes are copied unchanged.
  block[2] = std::min(light.brightness, profiles::kLightLevelMax);
  block[3] = std::min(light.speed, profiles::kLightLevelMax);
  block[5] = light.multiColor;
  block[6] = light.red;
  block[7] = light.green;
  block[8] = light.blue;
}

LightBlock lightBlockWireCopy(const LightBlock& block, std::span<const uint8_t> effectCodes) {
  LightBlock wire = block;
  wire[1] = effectCodeFor(block[1], effectCodes);
  // The inner min keeps the subtraction from wrapping: a stored 7 is treated as 4 and goes out as
  // 0.
  wire[3] =
      static_cast<uint8_t>(profiles::kLightLevelMax - std::min(block[3], profiles::kLightLevelMax));
  return wire;
}

void takeLightBlockReadBack(LightBlock& block, std::span<const uint8_t, kLightBlockReadSize> read,
                            uint8_t profile, std::span<const uint8_t> effectCodes) {
  LightBlock next{};
  // Read bytes 21-25 do not fit the block and are dropped. Byte 4 and bytes 9-20 are taken as
  // read.
  std::copy_n(read.begin(), kLightBlockSize, next.begin());
  next[0] = profile;
  // An unknown code stays in byte 1 as its raw value.
  next[1] = modeForEffectCode(read[1], effectCodes).value_or(read[1]);
  next[2] = read[2] <= profiles::kLightLevelMax ? read[2] : block[2];
  next[3] = read[3] <= profiles::kLightLevelMax
                ? static_cast<uint8_t>(profiles::kLightLevelMax - read[3])
                : block[3];
  block = next;
}

// No range checks here: every byte goes into the record as the block holds it.
profiles::LightInfoRecord lightInfoOf(const LightBlock& block, profiles::LightInfoRecord base) {
  base.mode = block[1];
  base.brightness = block[2];
  base.speed = block[3];
  base.direction = block[4];
  base.multiColor = block[5];
  base.red = block[6];
  base.green = block[7];
  base.blue = block[8];
  return base;
}

}  // namespace zr::devices

/*
 * Builds the mouse's 66-byte settings block from a MouseSettingsSource. The lighting record, the
 * report rate, the active stage, up to five DPI stages, the flag, the screen size and the chosen
 * lift-off entry each go to fixed byte positions. Positions the block builder never writes stay 0
 * because the array starts zeroed.
 */
#include "core/devices/mouse_settings_block.h"

#include <algorithm>

#include "core/devices/light_effect_codes.h"

namespace zr::devices {
namespace {

// Only the low 16 bits are kept, low byte first: 1920 (0x0780) gives 0x80 then 0x07.
void putLe16(MouseSettingsBlock& block, std::size_t at, uint32_t value) {
  block[at] = static_cast<uint8_t>(value & 0xFF);
  block[at + 1] = static_cast<uint8_t>(value >> 8 & 0xFF);
}

}  // namespace

MouseSettingsBlock buildMouseSettingsBlock(const MouseSettingsSource& source) {
  MouseSettingsBlock block{};
  const profiles::LightInfoRecord& light = source.light;
  // Modes above 9 are custom modes: the mouse runs the code of mode 0 for them.
  const uint8_t mode = light.mode < kMouseLightModes ? light.mode : uint8_t{0};
  block[kMouseByteEffect] = effectCodeFor(mode, source.effectCodes);
  block[kMouseByteBrightness] = std::min(light.brightness, profiles::kLightLevelMax);
  // Speed is sent inverted: the speed is capped at the maximum level first, so the byte is never
  // negative, and a faster profile speed gives a smaller byte.
  block[kMouseByteSpeed] = static_cast<uint8_t>(profiles::kLightLevelMax -
                                                std::min(light.speed, profiles::kLightLevelMax));
  block[4] = light.direction;
  block[kMouseByteMultiColour] = light.multiColor;
  block[kMouseByteRed] = light.red;
  block[kMouseByteRed + 1] = light.green;
  block[kMouseByteRed + 2] = light.blue;
  // The report-rate index is bits 16-23 of system word c; the other bits of that word are not
  // sent.
  block[kMouseByteReportRate] = static_cast<uint8_t>(source.system.c >> 16 & 0xFF);
  block[kMouseByteActiveStage] = static_cast<uint8_t>(source.activeStage);
  // Stages past the fifth are ignored. Stages the profile lacks leave their 9 bytes zero.
  const std::size_t stages = std::min(source.stages.size(), kMouseStageCount);
  for (std::size_t i = 0; i < stages; ++i) {
    const auto bytes = source.stages[i].toBytes();
    std::copy(bytes.begin(), bytes.end(),
              block.begin() + static_cast<std::ptrdiff_t>(kMouseStageOffset + kMouseStageSize * i));
  }
  // Only the low byte of the flag is kept.
  block[59] = static_cast<uint8_t>(source.flag);
  putLe16(block, 60, static_cast<uint32_t>(source.width));
  putLe16(block, 62, static_cast<uint32_t>(source.height));
  // The span is copied into a vector because chosenCorrection takes one. With no chosen entry,
  // bytes 64 and 65 stay 0.
  std::vector<profiles::CorrectionEntry> corrections(source.corrections.begin(),
                                                     source.corrections.end());
  if (const profiles::CorrectionEntry* chosen = profiles::chosenCorrection(corrections)) {
    block[64] = chosen->minSq;
    block[65] = chosen->pixThresh;
  }
  return block;
}

}  // namespace zr::devices

/*
 * Maps light mode numbers to device effect codes and back. The table for each device kind is
 * loaded from the program data folder.
 */
#include "core/devices/light_effect_codes.h"

#include <algorithm>

#include "core/profiles/lighting_files.h"

namespace zr::devices {

uint8_t effectCodeFor(uint8_t mode, std::span<const uint8_t> codes) {
  // With codes {5, 9}, mode 1 sends 9 and mode 7 falls back to codes[0], 5.
  if (mode < codes.size()) {
    return codes[mode];
  }
  return codes.empty() ? uint8_t{0} : codes[0];
}

std::optional<uint8_t> modeForEffectCode(uint8_t code, std::span<const uint8_t> codes) {
  const auto found = std::find(codes.begin(), codes.end(), code);
  // The 0xFF bound keeps the index within uint8_t.
  if (found == codes.end() || found - codes.begin() > 0xFF) {
    return std::nullopt;
  }
  return static_cast<uint8_t>(found - codes.begin());
}

std::vector<uint8_t> loadEffectCodes(DeviceKind kind) {
  const std::optional<std::filesystem::path> folder = profiles::programDataFolder();
  // Without a data folder the list is empty, and effectCodeFor then sends 0 for every mode.
  if (!folder) {
    return {};
  }
  return profiles::loadDefaultLight(*folder / profiles::kDefaultLightFileName, lightingRow(kind))
      .effectCodes();
}

}  // namespace zr::devices

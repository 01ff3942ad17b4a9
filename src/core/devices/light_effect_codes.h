#pragma once
// Light mode numbers and the effect codes a device stores for them. Light mode number i is sent
// as codes[i] (the "value" of "DefaultLightName"[row][i] in "default_light.json"); a code read
// back from a device is turned into the first mode number whose code it is.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "core/profiles/data_folders.h"

namespace zr::devices {

// The code to send for a light mode: codes[mode]; a mode with no entry (a custom mode, or a
// short list) sends codes[0]; an empty list sends 0.
uint8_t effectCodeFor(uint8_t mode, std::span<const uint8_t> codes);

// The first mode number whose code is `code`, or nullopt when no entry has it.
std::optional<uint8_t> modeForEffectCode(uint8_t code, std::span<const uint8_t> codes);

// The effect codes of a device kind from the program's "default_light.json" (empty when the
// file cannot be found or read).
std::vector<uint8_t> loadEffectCodes(DeviceKind kind);

}  // namespace zr::devices

#pragma once
// The lighting page's changes as they run on the model's worker. Every change ends the device's
// part in synchronised lighting; a change of the lighting record goes through the core's one
// lighting edit (core/devices/lighting_edit.h: write, then save, the previous record back when
// the write fails).

#include <cstdint>
#include <functional>
#include <span>

#include "core/devices/key_paint.h"
#include "core/profiles/records.h"

namespace zr::devices {
class CTarvixUSBDevice;
class LightingDriver;
}  // namespace zr::devices

namespace zr::pages {

using LightEdit = std::function<void(profiles::LightInfoRecord&)>;

// The lighting record changed by edit (devices::editLighting). Returns 1, or the failing
// step's result.
int32_t applyLightChange(devices::CTarvixUSBDevice& model, devices::LightingDriver* driver,
                         const LightEdit& edit);

// The keyboard's music record changed by edit (saved, then the animation follows).
int32_t applyAudioChange(devices::CTarvixUSBDevice& model, devices::LightingDriver* driver,
                         const std::function<void(profiles::AudioLightRecord&)>& edit);

// Custom mode: the keys take their colours (black puts a key out), stored in the profile's
// custom group and written to the keyboard once (devices::paintKeyColours). Returns 1, or the
// failing result.
int32_t applyKeyColours(devices::CTarvixUSBDevice& model, devices::LightingDriver* driver,
                        std::span<const devices::KeyPaint> keys);

}  // namespace zr::pages

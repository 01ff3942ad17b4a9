/*
 * Runs lighting edits on a model for the lighting page and returns the result code of the
 * underlying call. applyLightChange and applyKeyColours hand off to the device layer's
 * editLighting and paintKeyColours. applyAudioChange does its steps here: it ends synchronised
 * lighting, rewrites the audio light record through its word form, saves the profile, applies the
 * lighting, and notifies the driver and the model's listeners.
 */
#include "pages/lighting_change.h"

#include "core/devices/keyboard_device.h"
#include "core/devices/lighting_driver.h"
#include "core/devices/lighting_edit.h"
#include "core/protocol/result_codes.h"

namespace zr::pages {
namespace {

// With a driver, the synchronised state is cleared through it; without one, only the model's flag
// is cleared.
void endSynchronised(devices::CTarvixUSBDevice& model, devices::LightingDriver* driver) {
  if (driver != nullptr) {
    driver->clearSynchronised(model);
  } else {
    model.setSynchronised(false);
  }
}

// The animation and every page showing the model follow.
void follow(devices::CTarvixUSBDevice& model, devices::LightingDriver* driver) {
  if (driver != nullptr) {
    driver->lightingChanged(model);
  }
  model.reportLightingChanged();
}

}  // namespace

int32_t applyLightChange(devices::CTarvixUSBDevice& model, devices::LightingDriver* driver,
                         const LightEdit& edit) {
  return devices::editLighting(model, driver, edit).result;
}

int32_t applyAudioChange(devices::CTarvixUSBDevice& model, devices::LightingDriver* driver,
                         const std::function<void(profiles::AudioLightRecord&)>& edit) {
  endSynchronised(model, driver);
  profiles::AudioLightRecord record =
      profiles::AudioLightRecord::fromWords(model.audioLightRecord());
  // The edit works on a decoded copy; only the three words written back reach the model.
  edit(record);
  const auto words = record.toWords();
  model.setAudioLightRecord(words[0], words[1], words[2]);
  // The caller gets the save's code, but applyLighting and follow still run when the save fails.
  const int32_t saved = model.saveProfile();
  model.applyLighting();
  follow(model, driver);
  return saved;
}

int32_t applyKeyColours(devices::CTarvixUSBDevice& model, devices::LightingDriver* driver,
                        std::span<const devices::KeyPaint> keys) {
  auto* keyboard = dynamic_cast<devices::CTarvixKeyboardDevice*>(&model);
  if (keyboard == nullptr) {
    // A model that is not a keyboard has no per-key colours: nothing is painted and the caller
    // gets the invalid-argument code.
    return protocol::kResultInvalidArgument;
  }
  return devices::paintKeyColours(*keyboard, driver, keys).result;
}

}  // namespace zr::pages

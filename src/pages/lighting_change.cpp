#include "pages/lighting_change.h"

#include "core/devices/keyboard_device.h"
#include "core/devices/lighting_driver.h"
#include "core/devices/lighting_edit.h"
#include "core/lighting/led_colour.h"
#include "core/protocol/result_codes.h"

namespace zr::pages {
namespace {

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
  edit(record);
  const auto words = record.toWords();
  model.setAudioLightRecord(words[0], words[1], words[2]);
  const int32_t saved = model.saveProfile();
  model.applyLighting();
  follow(model, driver);
  return saved;
}

int32_t applyKeyColours(devices::CTarvixUSBDevice& model, devices::LightingDriver* driver,
                        std::span<const int> positions, std::uint8_t red, std::uint8_t green,
                        std::uint8_t blue) {
  auto* keyboard = dynamic_cast<devices::CTarvixKeyboardDevice*>(&model);
  if (keyboard == nullptr || positions.empty()) {
    return protocol::kResultInvalidArgument;
  }
  endSynchronised(model, driver);
  profiles::LightInfoRecord record = model.lightInfo();
  record.red = red;
  record.green = green;
  record.blue = blue;
  record.multiColor = 0;
  model.setLightingRecord(record);
  // All but the last key are painted directly; the last one goes through setKeyLight, which
  // stores every key's colour in the profile and writes the light map once.
  const uint32_t word = lighting::packLedColour(lighting::LedColour{red, green, blue, 0xFF});
  for (std::size_t i = 0; i + 1 < positions.size(); ++i) {
    model.setLedColour(positions[i], word);
  }
  const int32_t written = keyboard->setKeyLight(positions.back());
  if (written == protocol::kResultOk) {
    model.saveProfile();
  }
  follow(model, driver);
  return written;
}

}  // namespace zr::pages

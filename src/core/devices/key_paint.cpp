/*
 * Carries out the painting order for one call and reports which step failed, with that step's
 * result code.
 */
#include "core/devices/key_paint.h"

#include "core/devices/keyboard_device.h"
#include "core/devices/lighting_driver.h"
#include "core/protocol/result_codes.h"

namespace zr::devices {

KeyPaintResult paintKeyColours(CTarvixKeyboardDevice& keyboard, LightingDriver* driver,
                               std::span<const KeyPaint> keys) {
  KeyPaintResult outcome;
  if (driver != nullptr) {
    driver->clearSynchronised(keyboard);
  } else {
    keyboard.setSynchronised(false);
  }
  const int32_t painted = keyboard.paintKeys(keys);
  // An invalid argument means paintKeys changed nothing, so it returns before saving and without
  // notifying anyone.
  if (painted == protocol::kResultInvalidArgument) {
    outcome.result = painted;
    outcome.failed = KeyPaintResult::Step::Check;
    return outcome;
  }
  if (painted != protocol::kResultOk) {
    outcome.result = painted;
    outcome.failed = KeyPaintResult::Step::Write;
  } else if (const int32_t saved = keyboard.saveProfile(); saved != protocol::kResultOk) {
    outcome.result = saved;
    outcome.failed = KeyPaintResult::Step::Save;
  }
  // Reached after a failed write or save too, so listeners follow whatever colours the keyboard
  // model now shows.
  if (driver != nullptr) {
    driver->lightingChanged(keyboard);
  }
  keyboard.reportLightingChanged();
  return outcome;
}

}  // namespace zr::devices

#include "core/devices/lighting_edit.h"

#include <optional>

#include "core/devices/lighting_driver.h"
#include "core/devices/usb_device.h"
#include "core/protocol/result_codes.h"

namespace zr::devices {
namespace {

void leaveSynchronised(CTarvixUSBDevice& model, LightingDriver* driver) {
  if (driver != nullptr) {
    driver->clearSynchronised(model);
  } else {
    model.setSynchronised(false);
  }
}

// The model holds record: its animation and every front end follow.
void publish(CTarvixUSBDevice& model, LightingDriver* driver,
             const profiles::LightInfoRecord& record) {
  model.setLightingRecord(record);
  model.applyLighting();
  if (driver != nullptr) {
    driver->lightingChanged(model);
  }
}

// The model's profile loaded before an edit; an outcome with Step::Load when it cannot be.
std::optional<LightingEditResult> refusedForProfile(CTarvixUSBDevice& model) {
  const int32_t loaded = model.loadProfileIfNeeded();
  if (loaded == protocol::kResultOk) {
    return std::nullopt;
  }
  LightingEditResult outcome;
  outcome.result = loaded;
  outcome.failed = LightingEditResult::Step::Load;
  outcome.record = model.lightInfo();
  return outcome;
}

}  // namespace

LightingEditResult changeLighting(CTarvixUSBDevice& model, LightingDriver* driver,
                                  const profiles::LightInfoRecord& record,
                                  const LightingEditOptions& options) {
  if (auto refused = refusedForProfile(model)) {
    return *refused;
  }
  if (options.joinSynchronised) {
    model.setSynchronised(true);
  } else {
    leaveSynchronised(model, driver);
  }
  const profiles::LightInfoRecord before = model.lightInfo();
  publish(model, driver, record);

  LightingEditResult outcome;
  outcome.record = record;
  const int32_t written = model.writeSettings(0, 0, 1, options.screenWidth, options.screenHeight);
  if (written != protocol::kResultOk) {
    if (options.joinSynchronised) {
      leaveSynchronised(model, driver);
    }
    publish(model, driver, before);
    outcome.result = written;
    outcome.failed = LightingEditResult::Step::Write;
    outcome.record = before;
  } else if (options.save) {
    // The device shows the new record; a save that fails keeps the file as it was and says so.
    const int32_t saved = model.saveProfile();
    if (saved != protocol::kResultOk) {
      outcome.result = saved;
      outcome.failed = LightingEditResult::Step::Save;
    }
  }
  model.reportLightingChanged();
  return outcome;
}

LightingEditResult editLighting(CTarvixUSBDevice& model, LightingDriver* driver,
                                const LightRecordEdit& edit, const LightingEditOptions& options) {
  // The edit builds on the profile's record, not on what the model held before its load.
  if (auto refused = refusedForProfile(model)) {
    return *refused;
  }
  profiles::LightInfoRecord record = model.lightInfo();
  edit(record);
  return changeLighting(model, driver, record, options);
}

const char* describeLightingEdit(const LightingEditResult& outcome) {
  switch (outcome.failed) {
    case LightingEditResult::Step::None:
      return "";
    case LightingEditResult::Step::Load:
      return "the profile could not be loaded; nothing was changed";
    case LightingEditResult::Step::Write:
      return "the lighting could not be written to the device; nothing was changed";
    case LightingEditResult::Step::Save:
      return "the lighting was written to the device but the profile could not be saved";
  }
  return "";
}

}  // namespace zr::devices

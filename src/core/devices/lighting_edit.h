#pragma once
// The one way to change a device's lighting record, whoever asks: the window's lighting page,
// zrctl, an SDK client, a game event, "apply to all". One order for all of them:
//
//   0. the model loads its profile if it has not yet (an edit can come before the device's
//      start-up loads it): the record and the settings written with it are the profile's, and
//      the save writes the whole profile, not the light alone; when it cannot be loaded,
//      nothing is changed;
//   1. the device leaves synchronised lighting (or joins it, for "apply to all");
//   2. the model takes the new record and restarts its animation;
//   3. the settings are written to the device;
//   4. only when the write succeeded is the profile saved.
//
// A write that fails puts the previous record back into the model (and its animation), so the
// saved profile, the model and the device's own lighting still agree; nothing is saved. Either
// way the lighting driver is told and the model's observer hears RefreshKind::Lighting, so
// every page showing the device follows the model, whichever front end changed it.
//
// Threads: device I/O and file writes on the calling thread; run it on the model's worker
// (or from a command-line tool that may block).

#include <cstdint>
#include <functional>

#include "core/profiles/records.h"

namespace zr::devices {

class CTarvixUSBDevice;
class LightingDriver;

struct LightingEditOptions {
  // False: the device shows the record but the profile file is not written (an SDK client's
  // UpdateMode, as opposed to SaveMode).
  bool save = true;
  // True: the device joins synchronised lighting (apply to all) instead of leaving it; a write
  // that fails leaves it out again.
  bool joinSynchronised = false;
  // The screen size the mouse's settings block carries; 0 lets the model use its own.
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
};

struct LightingEditResult {
  enum class Step { None, Load, Write, Save };
  int32_t result = 1;                // 1, or the failing step's result code
  Step failed = Step::None;          // which step failed
  profiles::LightInfoRecord record;  // the record the model holds afterwards
  bool ok() const { return failed == Step::None; }
};

// Gives the model `record`. driver may be null (no host-side lighting to follow).
LightingEditResult changeLighting(CTarvixUSBDevice& model, LightingDriver* driver,
                                  const profiles::LightInfoRecord& record,
                                  const LightingEditOptions& options = {});

// The model's current record changed by edit, then as changeLighting. The edit sees the record
// the model holds at that moment, so edits queued on the worker build on each other.
using LightRecordEdit = std::function<void(profiles::LightInfoRecord&)>;
LightingEditResult editLighting(CTarvixUSBDevice& model, LightingDriver* driver,
                                const LightRecordEdit& edit,
                                const LightingEditOptions& options = {});

// Plain words for a failed edit ("the lighting could not be written to the device", ...);
// empty when it succeeded.
const char* describeLightingEdit(const LightingEditResult& outcome);

}  // namespace zr::devices

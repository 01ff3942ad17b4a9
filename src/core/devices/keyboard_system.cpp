/*
 * Checks and applies a SystemChange to keyboard system settings, and converts repeat-delay steps
 * and report-rate indices to and from milliseconds and hertz. applySystemChange casts the values
 * without range checks of its own; checkSystemChange is the step that rejects values out of range.
 * The conversions are table lookups in both directions, so they agree only on the listed values.
 */
#include "core/devices/keyboard_system.h"

namespace zr::devices::keyboard {
namespace {

// The flag fields are uint16_t, so a bool is stored as 1 or 0.
std::uint16_t flag(bool on) {
  return on ? 1 : 0;
}

}  // namespace

// resetRepeat, repeatRate and repeatDelayStep are not tested, so a change that holds only those
// gives false.
bool SystemChange::touchesKeyboard() const {
  return winLock.has_value() || wFlag.has_value() || sixKey.has_value() ||
         reportRateIndex.has_value();
}

// Fields are checked in order and the first failure is returned. For example, repeatRate 40 gives
// "the repeat rate must be 0 to 31, not 40".
std::optional<std::string> checkSystemChange(const SystemChange& change) {
  if (change.repeatRate && (*change.repeatRate < 0 || *change.repeatRate > kRepeatRateMax)) {
    return "the repeat rate must be 0 to " + std::to_string(kRepeatRateMax) + ", not " +
           std::to_string(*change.repeatRate);
  }
  if (change.repeatDelayStep &&
      (*change.repeatDelayStep < 0 || *change.repeatDelayStep >= kRepeatDelaySteps)) {
    return "the repeat delay step must be 0 to " + std::to_string(kRepeatDelaySteps - 1) +
           ", not " + std::to_string(*change.repeatDelayStep);
  }
  if (change.reportRateIndex &&
      (*change.reportRateIndex < 0 ||
       static_cast<std::size_t>(*change.reportRateIndex) >= kReportRateHz.size())) {
    return "the report-rate index must be 0 to " + std::to_string(kReportRateHz.size() - 1) +
           ", not " + std::to_string(*change.reportRateIndex);
  }
  return std::nullopt;
}

// Settings arrive by value, so the caller's copy is untouched, and only fields the change carries
// are replaced.
profiles::KeyboardSystemSettings applySystemChange(
    profiles::KeyboardSystemSettings settings, const SystemChange& change,
    const profiles::KeyboardSystemSettings& defaults) {
  // The reset runs before the explicit values: resetRepeat together with repeatRate 10 ends with
  // repeat 10 and the default delay.
  if (change.resetRepeat) {
    settings.repeat = defaults.repeat;
    settings.repeatDelay = defaults.repeatDelay;
  }
  if (change.winLock) {
    settings.winFlag = flag(*change.winLock);
  }
  if (change.wFlag) {
    settings.wFlag = flag(*change.wFlag);
  }
  if (change.sixKey) {
    settings.key6Flag = flag(*change.sixKey);
  }
  if (change.repeatRate) {
    settings.repeat = static_cast<std::uint16_t>(*change.repeatRate);
  }
  if (change.repeatDelayStep) {
    settings.repeatDelay = static_cast<std::uint16_t>(*change.repeatDelayStep);
  }
  if (change.reportRateIndex) {
    settings.pollingRate = static_cast<std::uint16_t>(*change.reportRateIndex);
  }
  return settings;
}

// Step 2 gives 3 x 250 = 750 ms. Step 7 is out of range, counts as 0 and gives 250 ms.
int repeatDelayMs(int step) {
  if (step < 0 || step >= kRepeatDelaySteps) {
    step = 0;
  }
  return (step + 1) * kRepeatDelayStepMs;
}

// Each step is converted and compared, so 600 ms matches none and gives nullopt.
std::optional<int> repeatDelayStepOf(int milliseconds) {
  for (int step = 0; step < kRepeatDelaySteps; ++step) {
    if (repeatDelayMs(step) == milliseconds) {
      return step;
    }
  }
  return std::nullopt;
}

// Index 2 gives 250 Hz, and index -1 falls back to index 0, 1000 Hz.
int reportRateHz(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= kReportRateHz.size()) {
    index = 0;
  }
  return kReportRateHz[static_cast<std::size_t>(index)];
}

// This is a linear search of kReportRateHz: 125 gives 3.
std::optional<int> reportRateIndexOf(int hz) {
  for (std::size_t i = 0; i < kReportRateHz.size(); ++i) {
    if (kReportRateHz[i] == hz) {
      return static_cast<int>(i);
    }
  }
  return std::nullopt;
}

}  // namespace zr::devices::keyboard

#pragma once
// The keyboard's system settings as the page and zrctl change them: Windows-key lock, the W
// flag, six-key mode and the report rate go to the keyboard in the settings block (bytes 19-22);
// the key repeat rate and delay stay in the profile (the keyboard does not take them).
//
// A change names only what it changes, so a change made from one place never puts back what
// another place (or a read-back from the keyboard) changed meanwhile. The model checks it,
// writes the block when a keyboard value is part of it, and only when that write succeeded
// stores the change in the profile and saves it: a keyboard that did not take the change
// leaves the profile as it was.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/profiles/records.h"

namespace zr::devices::keyboard {

// Repeat delay steps 0-3 stand for 250, 500, 750 and 1000 ms.
inline constexpr int kRepeatDelaySteps = 4;
inline constexpr int kRepeatDelayStepMs = 250;
// Repeat rate: 0 (slowest) to 31 (fastest), as desktop keyboard settings count it.
inline constexpr int kRepeatRateMax = 31;
// The report rates the keyboard's index 0-3 (byte 22) stands for.
inline constexpr std::array<int, 4> kReportRateHz{1000, 500, 250, 125};

struct SystemChange {
  std::optional<bool> winLock{};
  std::optional<bool> wFlag{};
  std::optional<bool> sixKey{};
  std::optional<int> repeatRate{};       // 0-kRepeatRateMax
  std::optional<int> repeatDelayStep{};  // 0-3
  std::optional<int> reportRateIndex{};  // index into kReportRateHz
  // Repeat rate and delay back to those of the default profile (before the two above).
  bool resetRepeat = false;

  // True when the change carries a value the keyboard itself takes.
  bool touchesKeyboard() const;
};

enum class SystemStatus {
  Ok,
  BadValue,     // a value out of range; nothing changed
  NoProfile,    // the profile (or, for a repeat reset, the default profile) could not be read
  WriteFailed,  // the keyboard did not take the block; the profile is unchanged
  SaveFailed,   // the keyboard has the change, but the profile file could not be written
};

struct SystemResult {
  SystemStatus status = SystemStatus::Ok;
  int32_t writeResult = 1;  // the settings write's result for WriteFailed
  std::string reason;       // plain words for a failure
  // The settings the model holds afterwards (what the page and zrctl show).
  profiles::KeyboardSystemSettings settings;
  bool ok() const { return status == SystemStatus::Ok; }
};

// Nullopt when the change is in range; otherwise why it is not.
std::optional<std::string> checkSystemChange(const SystemChange& change);
// The settings with the change applied (repeat reset taken from defaults).
profiles::KeyboardSystemSettings applySystemChange(
    profiles::KeyboardSystemSettings settings, const SystemChange& change,
    const profiles::KeyboardSystemSettings& defaults);

// Milliseconds of a repeat-delay step (out-of-range steps count as 0: 250 ms).
int repeatDelayMs(int step);
// The step of 250, 500, 750 or 1000 ms; nullopt for any other value.
std::optional<int> repeatDelayStepOf(int milliseconds);
// Hz of a report-rate index (out-of-range indices count as 0).
int reportRateHz(int index);
// The index of 125, 250, 500 or 1000 Hz; nullopt for any other value.
std::optional<int> reportRateIndexOf(int hz);

}  // namespace zr::devices::keyboard

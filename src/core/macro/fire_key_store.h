#pragma once
// The four fire-key ("shoot") sequences of a mouse: "ShootData_<n>.Shoot" for guns 0-3 in the
// user device folder, each {"Events": [event, ...]} in the macro event format. Default files
// of the same names lie in the program data folder.
//
// Shot s (0-29) of a gun is the six events 6s ... 6s+5:
//   6s    "down" button 0x01, delay 10, type 1      left button press
//   6s+1  "up"   button 0x01, delay 0,  type 1      release
//   6s+2  horizontal ("down" left, "up" right), distance x, delay 5, type 4
//   6s+3  vertical ("down" up, "up" down), distance y, the shot delay, type 5
//   6s+4  as 6s+2 with distance 0, delay 0
//   6s+5  as 6s+3 with distance 0, delay 0
// The fire-key editor writes these delays as JSON integers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "core/macro/macro_image.h"
#include "core/macro/macro_store.h"

namespace zr::macro {

inline constexpr int kGunCount = 4;
inline constexpr int kShotCount = 30;
inline constexpr int kEventsPerShot = 6;

// "ShootData_<gun>.Shoot".
std::string fireKeyFileName(int gun);

struct Shot {
  bool left = false;        // horizontal pull to the left (else right)
  std::uint8_t x = 0;       // horizontal distance
  bool up = false;          // vertical pull upwards (else downwards)
  std::uint8_t y = 0;       // vertical distance
  std::uint16_t delay = 0;  // wait after the shot, ms

  friend bool operator==(const Shot&, const Shot&) = default;
};

class FireKeyStore {
 public:
  // programData is the folder that holds the default files (none: defaults unavailable).
  FireKeyStore(fs::path userFolder, std::optional<fs::path> programData);

  fs::path filePath(int gun) const;

  // For every gun whose file is missing, empty or unreadable, copy the default file. An
  // unreadable file is kept aside first. Reports the first failure; a missing default file
  // leaves the user's file missing.
  Outcome ensureFiles();
  // Copies the gun's default file over the user's file.
  Outcome reset(int gun);
  // Copies source over the gun's file; source must be a JSON object with an "Events" list.
  Outcome importFile(int gun, const fs::path& source);
  // Copies the gun's file to target unchanged.
  Outcome exportFile(int gun, const fs::path& target) const;

  // The shot as stored; a file with fewer events shows zeros. gun and shot are clamped.
  Shot readShot(int gun, int shot) const;
  // Replaces events 6s ... 6s+5 of the gun's file and nothing else; a shorter "Events" list
  // grows (elements in between become null).
  Outcome writeShot(int gun, int shot, const Shot& value);

  // The image of the four sequences for the fire-key download: no capacity check, but an
  // image above 0xFFFF bytes is refused (status TooLong).
  MacroImage image() const;

 private:
  Outcome copyDefault(int gun);

  fs::path userFolder_;
  std::optional<fs::path> programData_;
  profiles::CJsonFile jsonFile_;
};

// What readShot and image() make of the files' parsed documents (a null document reads as a
// file without events).
Shot shotFromDocument(const Json::Value& document, int shot);
MacroImage fireKeyImage(std::span<const Json::Value, kGunCount> documents);

int clampGun(int gun);
int clampShot(int shot);

}  // namespace zr::macro

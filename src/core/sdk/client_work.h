#pragma once
// ClientWork: what SDK clients asked of one device and its worker has not yet carried out,
// merged so that any number of requests costs the worker one task. A client may send
// thousands of mode changes a second; the worker also runs the user's own edits, so the
// client's share of its queue must stay one task however fast requests come.
//
// The merge keeps what the requests would have left behind had they run one by one:
//   - the newest SaveMode is written to the profile (an older one would be overwritten by it);
//   - a client leaving brings back the profile's lighting, which drops the modes and colours
//     asked before it (they would have been undone) but not a save (the profile keeps it);
//   - the newest built-in mode replaces any mode or Direct asked before it;
//   - Direct (host-driven colours) replaces any mode asked before it; colours replace colours.
// Carried out in this order: back to the profile, save, mode, Direct, colours (the save
// builds on the profile's record, and going back to the profile would not undo it).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/lighting/led_colour.h"
#include "core/sdk/sdk_wire.h"

namespace zr::sdk {

// A built-in mode a client chose, with the values it sent.
struct ModeChange {
  std::uint8_t lightMode = 0;  // the device's light mode number
  std::uint32_t flags = 0;     // the mode's mode_flag bits: which of the values apply
  Mode wanted;                 // speed, brightness, direction, colour mode and colours
  friend bool operator==(const ModeChange&, const ModeChange&) = default;
};

struct ClientWork {
  std::optional<ModeChange> saved;
  bool backToProfile = false;
  std::optional<ModeChange> mode;
  bool direct = false;
  // The colours to show, by the device's own LED index; set whenever direct is.
  std::optional<std::vector<lighting::LedColour>> colours;

  void addMode(const ModeChange& change, bool save);
  void addBackToProfile();
  // Switches to Direct (when not yet) showing colours.
  void addDirect(std::vector<lighting::LedColour> colours);
  void addColours(std::vector<lighting::LedColour> colours);
  bool empty() const;
};

// Counts over a backend's life, for tests and diagnostics.
struct ClientWorkStats {
  std::uint64_t requests = 0;  // requests that changed lighting
  std::uint64_t merged = 0;    // of those, merged into a task already waiting
  std::uint64_t tasks = 0;     // tasks the workers ran
  std::uint64_t saves = 0;     // profile saves they made
};

}  // namespace zr::sdk

#pragma once
// SimMemoryFile: what a simulated product keeps while it is unplugged, kept in a file between
// runs, so that `zrctl --simulate` commands run one after the other (and `zr-keyboard --demo`
// beside them) meet the device as the previous one left it, as with a real device.
//
// Kept: the settings blocks, the per-key light map, the macro and fire-key images (not the key
// table: see kRegions in the source). One file per product ("keyboard.memory", ...; a receiver's
// device shares the file of the same device on its cable) in simulatorMemoryFolder().
//
// The file is text: a header line, the product, one line per memory region (name, length,
// bytes in hex) and a check line (FNV-1a of everything before it). It is written whole on every
// change of the memory, to a temporary file (0600) renamed over the old one, so a reader never
// sees half a file and a process killed after the device answered has its change kept. Two
// processes that simulate the same product at once do not lock each other out: the last
// writer's memory wins, and a product reads the file again whenever it is plugged.
//
// A file that cannot be used (another format, another product, regions of other sizes, a
// failed check, not a regular file) is kept aside as "<name>.unusable-<time>" (or, when that
// fails, left to be replaced) and the product starts from its own memory; the note says so.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "sim/firmware.h"
#include "sim/sim_product_list.h"

namespace zr::sim {

namespace fs = std::filesystem;

// ZR_SIM_STATE_DIR when set (tests give each run its own); otherwise "zr-keyboard/simulator" in
// $XDG_RUNTIME_DIR, or, without one, "ZR Keyboard/simulator" in the user's cache folder
// ($XDG_CACHE_HOME or ~/.cache). Nullopt when none of them is known.
std::optional<fs::path> simulatorMemoryFolder();

// "keyboard.memory" for the keyboard on its cable or its receiver, and so on.
std::string memoryFileName(SimProduct product);

class SimMemoryFile {
 public:
  SimMemoryFile(fs::path folder, SimProduct product);

  const fs::path& path() const { return path_; }

  enum class Load { Loaded, Missing, Unusable };
  // Copies the file's regions into firmware. Unusable: the file was kept aside (or left to be
  // replaced); *note then says what happened, for the user.
  Load loadInto(CommandFirmware& firmware, std::string* note);
  // Writes firmware's regions when its memory changed since the last load or save.
  bool saveIfChanged(CommandFirmware& firmware, std::string* error);
  // Writes firmware's regions (atomically, 0600; the folder is made 0700).
  bool save(CommandFirmware& firmware, std::string* error);
  // Forgets the kept memory: the product starts from its own (":fresh").
  bool remove(std::string* error);

  // The file's text for a product's memory, and the reverse (nullopt with *why).
  static std::string serialise(std::string_view productName, CommandFirmware& firmware);
  static bool parseInto(std::string_view text, std::string_view productName,
                        CommandFirmware& firmware, std::string* why);

 private:
  fs::path folder_;
  fs::path path_;
  std::string productName_;
  std::uint64_t savedRevision_ = 0;
};

}  // namespace zr::sim

#pragma once
// The primary screen's size, which the mouse's settings block carries. The window knows the
// screen and stores its size at start-up; programs without a screen of their own (zrctl) use
// the size last stored, or 1920 x 1080 when none was. Kept in
// $XDG_CONFIG_HOME/ZR Keyboard/screen.json ({"width": W, "height": H}), written atomically,
// readable by its owner only.

#include <filesystem>
#include <optional>

namespace zr::devices {

struct ScreenSize {
  int width = 1920;
  int height = 1080;
};

// nullopt when nothing usable is stored (no file, unreadable, or sizes outside 1 .. 65535).
std::optional<ScreenSize> loadStoredScreenSize();
// False when the size is outside 1 .. 65535 or the file could not be written.
bool storeScreenSize(ScreenSize size);

// $XDG_CONFIG_HOME/ZR Keyboard/screen.json (XDG_CONFIG_HOME defaults to ~/.config); empty when
// neither gives a folder.
std::filesystem::path screenSizePath();

}  // namespace zr::devices

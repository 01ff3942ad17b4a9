#pragma once
// The colour window's palette file "color_option_info.config" in the user's "ZR Keyboard"
// folder: the selected preset, and the 20 favourite colours with the selected one. A copy in the
// program's "DefaultData" serves as the default. A user copy whose content is unusable (or too
// large) is kept aside (never overwritten) and the defaults are used; one that cannot be opened
// or read (an I/O error) is left alone and not rewritten. A pipe or device at the path is never
// opened in blocking mode or read without a cap.

#include <QColor>
#include <QString>
#include <array>
#include <filesystem>
#include <optional>

namespace zr::pages {

class ColourPaletteFile {
 public:
  static constexpr int kSlots = 20;
  static constexpr const char* kFileName = "color_option_info.config";

  struct Favourite {
    QColor colour = Qt::white;
    bool used = false;  // "UserData" "1"
  };

  // userFile: the user's copy; defaultFile: the program's copy (may not exist).
  ColourPaletteFile(std::filesystem::path userFile, std::filesystem::path defaultFile);
  // The files of this installation.
  static ColourPaletteFile standard();

  // Reads the user's copy, else the default copy (written as the user's copy), else defaults.
  void load();
  // Rewrites the presets' part / the favourites' part of the user's copy. False on a write error.
  bool savePresets();
  bool saveFavourites();

  static const std::array<QColor, kSlots>& presetColours();
  int selectedPreset = 4;
  int selectedFavourite = 0;
  std::array<Favourite, kSlots> favourites{};
  // Where an unreadable user copy was moved, when one was.
  std::optional<std::filesystem::path> keptAside;

 private:
  bool write(bool presets, bool favouritesPart);

  std::filesystem::path userFile_;
  std::filesystem::path defaultFile_;
};

}  // namespace zr::pages

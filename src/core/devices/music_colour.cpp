#include "core/devices/music_colour.h"

#include "core/profiles/data_folders.h"
#include "core/profiles/lighting_files.h"

namespace zr::devices {

// Gives the colour of the selected audio lighting style from the user's audio file. It returns
// nullopt, with error filled when given, if the folder or the file fails.
std::optional<lighting::Rgb> storedMusicColour(std::string* error) {
  // A missing user file is made from the default copy, in the user data root.
  if (!profiles::ensureFolder(profiles::userAudioFilePath().parent_path(), error)) {
    return std::nullopt;
  }
  profiles::AudioLightFile file(profiles::userAudioFilePath(),
                                profiles::defaultAudioFilePath().value_or(profiles::fs::path{}));
  const profiles::AudioLightFile::Result loaded = file.Load();
  if (!loaded) {
    if (error != nullptr) {
      *error = loaded.error;
    }
    return std::nullopt;
  }
  const auto styles = file.Styles();
  const int selected = file.SelectedStyle();
  // A selected index that is negative or past the end falls back to style 0; for example, 5 with
  // three styles uses style 0.
  const profiles::AudioStyle& style =
      styles[selected >= 0 && static_cast<std::size_t>(selected) < styles.size()
                 ? static_cast<std::size_t>(selected)
                 : 0];
  return lighting::Rgb{style.red, style.green, style.blue};
}

}  // namespace zr::devices

#pragma once
// The compiled-in data of the controls library: keyboard layouts (":/zr/layouts/"), device
// drawings (":/zr/pictures/"), icons (":/zr/icons/") and the theme (":/zr/theme/").

namespace zr::controls {

// Registers the library's resources; cheap after the first call. Every reader calls it.
void ensureResources();

}  // namespace zr::controls

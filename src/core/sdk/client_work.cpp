/*
 * Merges SDK requests into one pending ClientWork: each add clears what the new request
 * supersedes, and empty() tells whether anything is left to carry out.
 */
#include "core/sdk/client_work.h"

#include <utility>

namespace zr::sdk {

void ClientWork::addMode(const ModeChange& change, bool save) {
  if (save) {
    saved = change;
  }
  mode = change;
  direct = false;
  colours.reset();
}

void ClientWork::addBackToProfile() {
  backToProfile = true;
  mode.reset();
  direct = false;
  colours.reset();
}

void ClientWork::addDirect(std::vector<lighting::LedColour> shown) {
  mode.reset();
  direct = true;
  colours = std::move(shown);
}

// Leaves mode and direct as they are, so the colours go with whichever was asked last.
void ClientWork::addColours(std::vector<lighting::LedColour> shown) {
  colours = std::move(shown);
}

bool ClientWork::empty() const {
  return !saved && !backToProfile && !mode && !direct && !colours;
}

}  // namespace zr::sdk

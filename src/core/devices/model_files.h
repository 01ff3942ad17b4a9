#pragma once
// Where a device model finds its files: the current profile file (the identifier the model was
// given, or else the one selected in the kind's "ProfileList.ini"), the lighting configuration
// file, and the macro list of the kind's folder.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "core/devices/usb_device.h"
#include "core/macro/macro_store.h"

namespace zr::devices {

struct ModelPaths {
  std::filesystem::path folder;       // the user data folder of the kind
  std::filesystem::path profile;      // <folder>/<profile identifier>.Json
  std::filesystem::path lightConfig;  // <folder>/<lightControlName>.config (empty without name)
  std::filesystem::path defaults;     // DefaultData/<kind>.Json (empty when not found)
  std::string profileId;
};

// The model's paths. With no profile identifier set, the profile list of the kind is loaded
// (created on first use) and its selected entry is taken. nullopt with *error when there is no
// user data folder or no usable profile.
std::optional<ModelPaths> resolveModelPaths(const CTarvixUSBDevice& model, std::string* error);

// Number of macros in the kind folder's macro list (0 when there is none). nullopt with
// *error when the list exists but cannot be read.
std::optional<std::size_t> macroCount(const std::filesystem::path& folder, std::string* error);

}  // namespace zr::devices

#pragma once
// Where the program's data lives, and the names files are given.
//
//   userDataRoot()                         $XDG_DATA_HOME/ZR Keyboard (default
//                                          ~/.local/share/ZR Keyboard); not created
//   userDeviceFolder(kind, &error)         root/<folder name of the kind>, created when missing
//                                          (every level this creates is 0700; existing ones
//                                          keep their mode)
//   programDataFolder()                    the read-only "DefaultData" folder: $ZR_DATA_DIR,
//                                          then share/zr-keyboard beside the running binary
//                                          (one to three levels up), then the install prefix
//   defaultProfilePath(kind)               DefaultData/<folder name of the kind>.Json
//   isSafeFileId(id)                       an identifier usable as a file name: not empty
//                                          nor only blanks, no '/', '\\', NUL or "..", at
//                                          most 199 bytes
//   makeUniqueId(folder, ext, taken)       a fresh timestamp identifier: stepped by 1 ms while
//                                          folder/id+ext exists, taken(id) says so, or this
//                                          process already issued it

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/util/device_kind.h"

namespace zr::profiles {

namespace fs = std::filesystem;

fs::path userDataRoot();
std::optional<fs::path> userDeviceFolder(DeviceKind kind, std::string* error = nullptr);
// Creates folder (and its parents) when missing, each new level with mode 0700; false with *error
// when that fails or the path exists and is not a folder.
bool ensureFolder(const fs::path& folder, std::string* error = nullptr);

std::optional<fs::path> programDataFolder();
std::optional<fs::path> defaultProfilePath(DeviceKind kind);

inline constexpr std::size_t kMaxIdLength = 199;
bool isSafeFileId(std::string_view id);
std::string makeUniqueId(const fs::path& folder, std::string_view extension,
                         const std::function<bool(const std::string&)>& taken = {});

}  // namespace zr::profiles

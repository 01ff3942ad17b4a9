#pragma once
// Where the program's data lives, and the names files are given.
//
//   DeviceKind / kindName / kindFromName   the four kinds and their folder names
//                                          ("keyboard", "mouse", "MousePad", "HD")
//   kindRow(kind)                          row of the kind in the lighting files
//                                          (0 mouse, 1 keyboard, 2 mouse pad, 3 headset)
//   kindCode(kind)                         device kind code (1, 2, 3, 7)
//   userDataRoot()                         $XDG_DATA_HOME/ZR Keyboard (default
//                                          ~/.local/share/ZR Keyboard); not created
//   userDeviceFolder(kind, &error)         root/<kind name>, created when missing
//   programDataFolder()                    the read-only "DefaultData" folder: $ZR_DATA_DIR,
//                                          then share/zr-keyboard beside the running binary
//                                          (one to three levels up), then the install prefix
//   defaultProfilePath(kind)               DefaultData/<kind name>.Json
//   isSafeFileId(id)                       an identifier usable as a file name: not empty,
//                                          no '/', '\\', NUL or "..", at most 199 bytes
//   makeUniqueId(folder, ext, taken)       a fresh timestamp identifier: stepped by 1 ms while
//                                          folder/id+ext exists, taken(id) says so, or this
//                                          process already issued it

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zr::profiles {

namespace fs = std::filesystem;

enum class DeviceKind { Mouse, Keyboard, MousePad, Headset };

std::string_view kindName(DeviceKind kind);
std::optional<DeviceKind> kindFromName(std::string_view name);
int kindRow(DeviceKind kind);
int kindCode(DeviceKind kind);

fs::path userDataRoot();
std::optional<fs::path> userDeviceFolder(DeviceKind kind, std::string* error = nullptr);
// Creates folder (and its parents) when missing; false with *error when that fails or the
// path exists and is not a folder.
bool ensureFolder(const fs::path& folder, std::string* error = nullptr);

std::optional<fs::path> programDataFolder();
std::optional<fs::path> defaultProfilePath(DeviceKind kind);

inline constexpr std::size_t kMaxIdLength = 199;
bool isSafeFileId(std::string_view id);
std::string makeUniqueId(const fs::path& folder, std::string_view extension,
                         const std::function<bool(const std::string&)>& taken = {});

}  // namespace zr::profiles

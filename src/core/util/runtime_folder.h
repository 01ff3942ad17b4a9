#pragma once
// Where this user's locks, sockets and run-time state live (the single-instance lock and
// socket, the SDK server's lock, the simulator's state), one helper for every such path.
//
//   privateRuntimeFolder(&error)  $XDG_RUNTIME_DIR when it is a private folder of this user;
//                                 else "$XDG_CACHE_HOME/zr-keyboard-runtime" (~/.cache/...), made
//                                 0700. Never a shared, predictable name in /tmp: another user
//                                 could take it first (and so lock the program out) or read
//                                 what lands there. nullopt with *error when none is usable.
//   checkPrivateFolder(path)      nullopt when path is a folder (not a symbolic link) owned by
//                                 this user that no one else may write to; else why not
//   ensurePrivateFolder(path)     makes the folder 0700 when it is missing, then checks it

#include <filesystem>
#include <optional>
#include <string>

namespace zr::util {

std::optional<std::filesystem::path> privateRuntimeFolder(std::string* error = nullptr);

std::optional<std::string> checkPrivateFolder(const std::filesystem::path& folder);
bool ensurePrivateFolder(const std::filesystem::path& folder, std::string* error = nullptr);

}  // namespace zr::util

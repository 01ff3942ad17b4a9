#pragma once
// What the rules need to know of one process, read from a /proc tree. The root is a
// parameter: the program reads "/proc", tests a folder they fill the same way.
//
//   listProcesses(root)          the numeric entries of root with each entry's inode (procfs
//                                gives every process instance its own, so a reused PID is told
//                                apart without reading anything); one directory read, no stat
//   processOwner(root, pid)      the owner of the entry (nullopt when gone)
//   readProcess(root, pid, want) the command name and start time ("stat"), the first argument
//                                ("cmdline"), the executable ("exe") and, when asked, the
//                                Steam app id from the environment ("environ"); nullopt when
//                                the process ended (or was never there) while being read
//   readStartTime(root, pid)     the start time alone, for a PID already known; nullopt for
//                                a process that ended (a zombie not yet reaped counts as ended)
//   readUptimeTicks(root)        "uptime" in clock ticks, to tell how old a process is
//
// Every file is read with a cap (a process's environment can be large); nothing here throws.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr::rules {

struct ProcessEntry {
  pid_t pid = 0;
  std::uint64_t inode = 0;
  bool operator==(const ProcessEntry&) const = default;
};

struct ProcessFacts {
  pid_t pid = 0;
  std::uint64_t startTime = 0;  // clock ticks after boot ("stat" field 22)
  std::string comm;             // the kernel's command name (at most 15 bytes)
  std::string argv0;            // the first argument
  std::string exe;              // the executable's path ("" when unreadable)
  std::string steamAppId;       // SteamAppId, else SteamGameId ("" when neither)
};

std::vector<ProcessEntry> listProcesses(const std::filesystem::path& root);
std::optional<uid_t> processOwner(const std::filesystem::path& root, pid_t pid);
std::optional<ProcessFacts> readProcess(const std::filesystem::path& root, pid_t pid,
                                        bool wantEnvironment);
std::optional<std::uint64_t> readStartTime(const std::filesystem::path& root, pid_t pid);
std::optional<std::uint64_t> readUptimeTicks(const std::filesystem::path& root);

// Parses the "stat" line: command name (between the first '(' and the last ')') and field 22.
bool parseStatLine(std::string_view line, std::string* comm, std::uint64_t* startTime);
// The value of SteamAppId (else SteamGameId) in a NUL-separated environment block.
std::string steamAppIdIn(std::string_view environment);

}  // namespace zr::rules

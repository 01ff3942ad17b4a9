/*
 * Reads process facts from a procfs-style tree whose root the caller passes. listProcesses yields
 * the PID and inode of each numeric entry. readProcess reads stat, cmdline, the exe link and
 * optionally environ, then reads the start time again and drops the result if it changed, so a PID
 * reused meanwhile is not reported with mixed facts. readStartTime and readUptimeTicks give
 * clock-tick values. Every file read is size-capped and returns nullopt when the process is gone.
 */
#include "core/rules/process_facts.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>

namespace zr::rules {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kStatCap = 4096;
constexpr std::size_t kCmdlineCap = 4096;
constexpr std::size_t kEnvironCap = 512 * 1024;

// Owns one file descriptor and closes it on scope exit, so every early return in readCapped closes
// the file; copying is deleted so the descriptor is closed only once.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads up to cap bytes; nullopt when the file cannot be opened or read (process gone).
// procfs files report size 0, so they are read until end of file.
std::optional<std::string> readCapped(const fs::path& path, std::size_t cap) {
  // O_NOFOLLOW refuses a symlink as the final component, O_NONBLOCK keeps the open from waiting on
  // a FIFO, and O_CLOEXEC keeps the descriptor out of child processes.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (fd.get() < 0) {
    return std::nullopt;
  }
  std::string bytes;
  char buffer[4096];
  // Each read asks only for what the cap still allows, so the result never exceeds cap; with cap
  // 5000 the second read asks for 904 bytes.
  while (bytes.size() < cap) {
    const ssize_t n = ::read(fd.get(), buffer, std::min(sizeof buffer, cap - bytes.size()));
    if (n < 0) {
      // An interrupted read is retried instead of being taken for a vanished process.
      if (errno == EINTR) {
        continue;
      }
      return std::nullopt;
    }
    if (n == 0) {
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

std::optional<pid_t> pidFromName(const char* name) {
  std::string_view text(name);
  pid_t pid = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), pid);
  // Accepts only a whole positive decimal with no leading zero, so entries such as self, 0 or 007
  // are skipped.
  if (ec != std::errc() || end != text.data() + text.size() || pid <= 0 || text.front() == '0') {
    return std::nullopt;
  }
  return pid;
}

fs::path entryPath(const fs::path& root, pid_t pid) {
  return root / std::to_string(pid);
}

}  // namespace

std::vector<ProcessEntry> listProcesses(const fs::path& root) {
  std::vector<ProcessEntry> entries;
  DIR* dir = ::opendir(root.c_str());
  if (dir == nullptr) {
    return entries;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (const auto pid = pidFromName(entry->d_name)) {
      entries.push_back({*pid, static_cast<std::uint64_t>(entry->d_ino)});
    }
  }
  ::closedir(dir);
  return entries;
}

std::optional<uid_t> processOwner(const fs::path& root, pid_t pid) {
  struct stat info {};
  // lstat on the PID directory itself; its owner is taken as the process owner, and an entry that
  // is not a directory gives nullopt.
  if (::lstat(entryPath(root, pid).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return std::nullopt;
  }
  return info.st_uid;
}

bool parseStatLine(std::string_view line, std::string* comm, std::uint64_t* startTime) {
  const std::size_t open = line.find('(');
  // The name in parentheses may itself contain spaces or ')', so the last ')' ends it; in "12 (a)
  // b) S ..." the name is "a) b".
  const std::size_t close = line.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return false;
  }
  if (comm != nullptr) {
    *comm = std::string(line.substr(open + 1, close - open - 1));
  }
  // After ") " come field 3 (state) onwards; the start time is field 22, the 20th of these.
  std::string_view rest = line.substr(close + 1);
  // Counting from 3 after the name, the 20th word is field 22; a line that ends before it returns
  // false.
  for (int field = 3; field <= 22; ++field) {
    const std::size_t begin = rest.find_first_not_of(' ');
    if (begin == std::string_view::npos) {
      return false;
    }
    rest.remove_prefix(begin);
    // The last word has no trailing space, so end is clamped to the remaining size.
    const std::size_t end = std::min(rest.find(' '), rest.size());
    if (field == 22) {
      std::uint64_t value = 0;
      const std::string_view word = rest.substr(0, end);
      const auto [stop, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
      if (ec != std::errc() || stop != word.data() + word.size()) {
        return false;
      }
      if (startTime != nullptr) {
        *startTime = value;
      }
      return true;
    }
    rest.remove_prefix(end);
  }
  return false;
}

std::string steamAppIdIn(std::string_view environment) {
  std::string gameId;
  while (!environment.empty()) {
    // Entries are NUL-separated.
    const std::size_t end = std::min(environment.find('\0'), environment.size());
    const std::string_view entry = environment.substr(0, end);
    constexpr std::string_view kApp = "SteamAppId=";
    constexpr std::string_view kGame = "SteamGameId=";
    // A SteamAppId with a non-empty value wins at once; otherwise the first SteamGameId value is
    // returned, so "SteamGameId=7\0SteamAppId=9" gives "9".
    if (entry.substr(0, kApp.size()) == kApp && entry.size() > kApp.size()) {
      return std::string(entry.substr(kApp.size()));
    }
    if (entry.substr(0, kGame.size()) == kGame && gameId.empty()) {
      gameId = std::string(entry.substr(kGame.size()));
    }
    // Skips the entry and its NUL; the min keeps a last entry without a terminator from
    // overrunning the view.
    environment.remove_prefix(std::min(end + 1, environment.size()));
  }
  return gameId;
}

std::optional<std::uint64_t> readStartTime(const fs::path& root, pid_t pid) {
  const auto stat = readCapped(entryPath(root, pid) / "stat", kStatCap);
  std::uint64_t start = 0;
  if (!stat || !parseStatLine(*stat, nullptr, &start)) {
    return std::nullopt;
  }
  // A process that exited but was not yet reaped by its parent has ended for the rules.
  const std::size_t close = stat->rfind(')');
  // Byte close + 2 is the state letter after ") "; Z or X counts as ended.
  if (close + 2 < stat->size() && ((*stat)[close + 2] == 'Z' || (*stat)[close + 2] == 'X')) {
    return std::nullopt;
  }
  return start;
}

std::optional<ProcessFacts> readProcess(const fs::path& root, pid_t pid, bool wantEnvironment) {
  const fs::path folder = entryPath(root, pid);
  ProcessFacts facts;
  facts.pid = pid;
  const auto stat = readCapped(folder / "stat", kStatCap);
  // stat is required; cmdline, exe and environ each stay empty when they cannot be read.
  if (!stat || !parseStatLine(*stat, &facts.comm, &facts.startTime)) {
    return std::nullopt;  // ended (or not a process entry)
  }
  if (const auto cmdline = readCapped(folder / "cmdline", kCmdlineCap)) {
    // argv0 is the text up to the first NUL, or the whole capped text when there is none.
    facts.argv0 = cmdline->substr(0, cmdline->find('\0'));
  }
  char target[4096];
  // readlink does not terminate the text, so its length n is passed to assign.
  const ssize_t n = ::readlink((folder / "exe").c_str(), target, sizeof target - 1);
  if (n > 0) {
    facts.exe.assign(target, static_cast<std::size_t>(n));
    // An executable replaced while running reads as "<path> (deleted)".
    constexpr std::string_view kDeleted = " (deleted)";
    if (facts.exe.size() > kDeleted.size() &&
        facts.exe.compare(facts.exe.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
      facts.exe.resize(facts.exe.size() - kDeleted.size());
    }
  }
  if (wantEnvironment) {
    if (const auto environ = readCapped(folder / "environ", kEnvironCap)) {
      facts.steamAppId = steamAppIdIn(*environ);
    }
  }
  // Read last: a PID that ended meanwhile (and maybe came back as another process) is not
  // reported with facts of two processes.
  const auto again = readStartTime(root, pid);
  // A process that ended, or became a zombie, after the first read fails here too, because
  // readStartTime returns nullopt for both.
  if (!again || *again != facts.startTime) {
    return std::nullopt;
  }
  return facts;
}

std::optional<std::uint64_t> readUptimeTicks(const fs::path& root) {
  const auto text = readCapped(root / "uptime", 256);
  if (!text) {
    return std::nullopt;
  }
  const std::size_t end = std::min(text->find(' '), text->size());
  double seconds = 0;
  // Only the first number, the uptime in seconds, is parsed; "1234.56 ..." at 100 ticks per second
  // gives 123456 ticks, the unit of the stat start time.
  const auto [stop, ec] = std::from_chars(text->data(), text->data() + end, seconds);
  if (ec != std::errc() || seconds < 0 || !std::isfinite(seconds)) {
    return std::nullopt;
  }
  // Looked up once; 100 is used when sysconf reports no positive value.
  static const long ticks = ::sysconf(_SC_CLK_TCK);
  return static_cast<std::uint64_t>(seconds * static_cast<double>(ticks > 0 ? ticks : 100));
}

}  // namespace zr::rules

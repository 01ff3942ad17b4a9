#include "process_stats.h"

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace zr::soak {
namespace {

namespace fs = std::filesystem;

// Sums the values of the named lines ("Name:   123 kB") of one status file; -1 when none.
std::int64_t sumStatusFields(const fs::path& status,
                             std::initializer_list<std::string_view> names) {
  std::ifstream in(status);
  std::string line;
  std::int64_t total = 0;
  bool found = false;
  while (std::getline(in, line)) {
    for (std::string_view name : names) {
      if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
          line[name.size()] == ':') {
        total += std::stoll(line.substr(name.size() + 1));
        found = true;
      }
    }
  }
  return found ? total : -1;
}

std::int64_t countEntries(const fs::path& folder) {
  std::error_code ec;
  std::int64_t count = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    ++count;
  }
  return ec ? -1 : count;
}

}  // namespace

ProcessSample sampleProcess() {
  ProcessSample sample;
  sample.residentKiB = sumStatusFields("/proc/self/status", {"VmRSS"});
  // The directory iterator holds one descriptor of its own while it lists /proc/self/fd.
  const std::int64_t fds = countEntries("/proc/self/fd");
  sample.openFiles = fds < 0 ? -1 : fds - 1;
  sample.threads = countEntries("/proc/self/task");
  std::error_code ec;
  std::int64_t switches = 0;
  for (fs::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) {
    // A thread may end between the listing and the read; it then adds nothing.
    const std::int64_t value = sumStatusFields(
        it->path() / "status", {"voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"});
    switches += value > 0 ? value : 0;
    std::ifstream comm(it->path() / "comm");
    std::string name;
    std::getline(comm, name);
    sample.switchesByName[name.empty() ? "?" : name] += value > 0 ? value : 0;
  }
  sample.contextSwitches = ec ? -1 : switches;
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) == 0) {
    sample.contextSwitchesAllTime = usage.ru_nvcsw + usage.ru_nivcsw;
  } else {
    sample.contextSwitchesAllTime = -1;
  }
  return sample;
}

}  // namespace zr::soak
